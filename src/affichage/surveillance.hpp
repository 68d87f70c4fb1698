// How the level loops let the console's watch in: every few thousand passes
// (a countdown, no clock read per pass) it sees how far the search has got and
// may stop the calculation.
#pragma once

#include "calcul/calcul.hpp"

namespace egyptiens {

// Shows the progress (x1 the value of level 1 being explored) and, when the
// user has asked to stop, ends the enumeration as the paging answer -1 does
// (i = 0) and tries no further order. True when stopped. Main thread only.
bool surveiller(Calcul& k, const Entier& x1);

// One pass of a level loop; `passes` is the loop's own counter.
inline bool arret_demande(Calcul& k, unsigned& passes) {
  constexpr unsigned tous_les = 4096;  // passes between two looks
  return ++passes % tous_les == 0 && k.console.veille != nullptr && surveiller(k, k.r.x[1]);
}

}  // namespace egyptiens
