// The system's reason for a failed call, in French: the C library speaks
// English to a program that sets no locale.
#pragma once

#include <string>

namespace egyptiens {

// "plus de place sur le disque" for ENOSPC and the like; for an error without
// a French text here, its symbol ("erreur système EXDEV").
std::string erreur_systeme(int numero);

}  // namespace egyptiens
