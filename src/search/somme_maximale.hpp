// The largest sum of an order: 1/m + 1/(m+T) + ... + 1/(m+(n-1)T).
#pragma once

#include <cstddef>

#include "common/entier.hpp"

// Sets Pm/Qm to that sum, Qm > 0. The fraction is exact but not necessarily
// in lowest terms: it is only compared by cross-multiplication.
void somme_maximale(Entier& Pm, Entier& Qm, const Entier& m, unsigned T, std::size_t n);
