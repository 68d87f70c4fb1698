// The parameters of one calculation, as the dialogue collected and normalised them.
#pragma once

#include <cstdint>

#include "arithmetique/entier.hpp"
#include "arithmetique/rationnel.hpp"

namespace egyptiens {

struct Donnees {
  Entier P, Q;      // target fraction, lowest terms, both >= 1
  Entier n;         // order; 0 asks for the smallest order
  unsigned T = 0;   // 0 Type 1, 1 Type 2, 2 Type 2 under a parity: also the smallest gap
  unsigned Parite = 0;  // 0 any, 1 odd, 2 even
  Entier m;         // minimum for x1, >= 1 and of the chosen parity
  Entier M;         // maximum for every denominator, 0 for none
  Entier M1;        // maximum for x1 alone, 0 for none: the range a prefix leaves its rest
  Entier minn, maxn;  // smallest and largest order to try, 0 for none
  Entier K;         // display mode of the paging
};

// A value the parity of the calculation forbids.
inline bool mauvaise_parite(const Donnees& d, const Entier& v) {
  return (d.Parite == 1 && v.est_pair()) || (d.Parite == 2 && !v.est_pair());
}
// The same for a machine word.
inline bool mauvaise_parite_mot(const Donnees& d, std::uint64_t v) {
  return (d.Parite == 1 && (v & 1) == 0) || (d.Parite == 2 && (v & 1) != 0);
}

// The answers as every door takes them: P/Q in lowest terms, T raised to 2
// under a parity, the minimum made >= 1 and of the chosen parity.
inline void normaliser(Donnees& d) {
  const Rationnel r(d.P, d.Q);
  d.P = r.numerateur();
  d.Q = r.denominateur();
  if (d.T == 1 && d.Parite != 0) d.T = 2;
  if (d.m < 1) d.m = 1;
  if (d.m.est_pair() && d.Parite == 1) d.m += 1;
  if (!d.m.est_pair() && d.Parite == 2) d.m += 1;
}

}  // namespace egyptiens
