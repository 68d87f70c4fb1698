// The fast enumeration of one order: the reference's output, found faster.
#pragma once

#include <cstddef>

#include "common/calcul.hpp"
#include "search/deux_termes.hpp"

// Runs the enumeration that bornes_niveau1 started (nothing when i is 0),
// calling voir_solution and voir_derniere exactly as the level loop would.
void enumerer_rapide(Calcul& k, Reglage reglage);

// Memory the fast enumeration keeps per level, on top of the four arrays.
std::size_t octets_rapides_par_niveau();
