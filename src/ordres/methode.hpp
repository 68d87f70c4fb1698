// Which enumeration runs an order, and the memory one level of it needs.
#pragma once

#include <cstddef>

#include "calcul/calcul.hpp"
#include "pilotes/moteur.hpp"

namespace egyptiens {

// Runs the enumeration that bornes_niveau1 started (nothing when i is 0).
void enumerer(Calcul& k, const Moteur& moteur);

// Memory one level of an order needs, for the limit on the order.
std::size_t octets_par_niveau();

}  // namespace egyptiens
