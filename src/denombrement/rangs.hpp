// The expansions at given ranks in the order of the search, for the lines a
// count shows (the first, the last, every −K-th): found level by level from
// the counts of their completions, each made by the programme.
#pragma once

#include <cstddef>
#include <vector>

#include "arithmetique/entier.hpp"
#include "calcul/donnees.hpp"
#include "denombrement/denombrement.hpp"

namespace egyptiens {

// The expansions of order n of d (d.M not 0) of ranks `rangs` (from 1,
// increasing, at most `total`, the order's count), as x1 ... xn at indexes
// 1 to n, in the order of the search: x1 from its largest value down, then
// x2, and so on. The limits and the watch hold for the whole search of them;
// only `fini` leaves them.
FinDenombrement developpements_aux_rangs(const Donnees& d, std::size_t n, const Entier& total,
                                         const std::vector<Entier>& rangs, const LimitesDenombrement& limites,
                                         SuiviDenombrement* suivi, std::vector<std::vector<Entier>>& developpements);

}  // namespace egyptiens
