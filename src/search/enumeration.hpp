// The depth-first enumeration of one order.
#pragma once

#include <cstddef>

#include "common/calcul.hpp"
#include "search/methode.hpp"

// Bounds of level 1 and, unless the level is empty or the pre-checks set i to
// 0, the start of the enumeration: x[1] = Max[1] and its fraction taken.
void bornes_niveau1(Calcul& k);

// The passes of the level loop while i is not 0.
void enumerer(Calcul& k, Methode methode);
void enumerer_reference(Calcul& k);

// Memory one level of an order needs, for the limit on the order.
std::size_t octets_par_niveau();
