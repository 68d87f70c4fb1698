// Checks that rule out a calculation or an order before any enumeration.
#pragma once

#include <compare>

#include "calcul/calcul.hpp"

namespace egyptiens {

// Once per calculation: smallest-order mode under the odd parity with an even
// Q has no expansion in any order ("Impossible dans ce cas.").
void verifier_calcul(Calcul& k);

// The last term of an order's largest sum, m + (n − 1)T: above the maximum,
// no expansion of the order fits under it.
Entier dernier_terme(const Donnees& d, const Entier& n);
// Under the odd parity, a sum of n odd unit fractions has an odd denominator
// and a numerator of n's parity: whether P/Q cannot be one.
bool regle_impaire(const Donnees& d, const Entier& n);

// Once per order: the largest sum, the maximum, the exact case (its single
// expansion written at once) and the odd-parity rule. Sets i to 0 when the
// order is not to be enumerated. `cible` is P/Q against the order's largest
// sum; the arrays of the order are only needed when P/Q is not above it.
void verifier_ordre(Calcul& k, std::strong_ordering cible);

}  // namespace egyptiens
