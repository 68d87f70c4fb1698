// The depth-first enumeration of one order.
#pragma once

#include <cstddef>

#include "calcul/calcul.hpp"

namespace egyptiens {

// Bounds of the next level from the remainder p/q with `termes` denominators
// still to choose: Max from termes/Max >= p/q, Min from 1/Min < p/q, both
// under the maximum and the parity. t is scratch.
inline void bornes_du_reste(const Donnees& d, const Entier& p, const Entier& q, ulong termes,
                            Entier& Min, Entier& Max, Entier& t) {
  fmpz_mul_ui(t.get(), q.get(), termes);
  fmpz_fdiv_q(Max.get(), t.get(), p.get());
  if (d.M != 0 && Max > d.M) Max = d.M;
  if (mauvaise_parite(d, Max)) Max -= 1;
  fmpz_fdiv_q(Min.get(), q.get(), p.get());
  Min += 1;
  if (mauvaise_parite(d, Min)) Min += 1;
}

// The same below a fixed denominator x, which the next one must pass by the
// smallest gap.
inline void bornes_apres(const Donnees& d, const Entier& p, const Entier& q, ulong termes,
                         const Entier& x, Entier& Min, Entier& Max, Entier& t) {
  bornes_du_reste(d, p, q, termes, Min, Max, t);
  if (Min <= x) {
    Min = x;
    Min += d.T;
  }
}

// Bounds of level 1 of order n: those of the remainder P/Q, the minimum, and
// the maximum of x1 alone.
inline void bornes_premier_niveau(const Donnees& d, ulong n, Entier& Min, Entier& Max, Entier& t) {
  bornes_du_reste(d, d.P, d.Q, n, Min, Max, t);
  if (Min < d.m) Min = d.m;
  if (d.M1 != 0 && Max > d.M1) {
    Max = d.M1;
    if (mauvaise_parite(d, Max)) Max -= 1;
  }
}

// Bounds of level 1 and, unless the level is empty or the pre-checks set i to
// 0, the start of the enumeration: x[1] = Max[1].
void bornes_niveau1(Calcul& k);

// The passes of the plain level loop while i is not 0.
void enumerer_reference(Calcul& k);

}  // namespace egyptiens
