// The largest sum of an order: 1/m + 1/(m+T) + ... + 1/(m+(n-1)T), compared
// with P/Q first through a bracket in fixed point, exactly only when the
// bracket cannot decide; for an order too large to add its terms, through
// bounds of their sum.
#pragma once

#include <flint/fmpz.h>

#include <compare>
#include <cstddef>
#include <optional>
#include <vector>

#include "arithmetique/entier.hpp"

namespace egyptiens {

class SommeMaximale {
 public:
  // Terms 1/(m + jT); the bracket is made fine enough for sums of up to
  // `termes_au_plus` terms (more only widen it) and a target of Q's size.
  SommeMaximale(const Entier& m, unsigned T, const Entier& Q, const Entier& termes_au_plus);

  // P/Q against the sum of the first n terms, exactly as cross-multiplying
  // would give it. From one call to the next with a larger n only the new
  // terms are added.
  std::strong_ordering comparer(const Entier& P, const Entier& Q, std::size_t n);

  // The smallest order from `debut` up whose sum is not certainly below P/Q,
  // or `fin` when every order before it is (debut <= fin).
  std::size_t premier_ordre_atteignant(const Entier& P, const Entier& Q, std::size_t debut, std::size_t fin);

  // P/Q against the sum of n terms, for any n, at the cost of a few thousand
  // terms: those beyond them bounded by integrals. Empty when the bounds
  // cannot decide (P/Q within about T/(m + 2^16·T)^2 of the sum).
  std::optional<std::strong_ordering> encadrer(const Entier& P, const Entier& Q, const Entier& n);

 private:
  // Brings the sums to n terms, from the start when they hold more.
  void etendre(std::size_t n);
  void ajouter_terme();

  Entier m_;
  unsigned T_;
  std::size_t w_;                  // fraction limbs
  std::size_t termes_ = 0;         // terms in the sums
  Entier d_;                       // denominator of the next term
  std::vector<mp_limb_t> bas_, haut_;  // sums of ⌊B^w/d⌋ and ⌈B^w/d⌉ (B = 2^64), w + 2 limbs
  std::vector<mp_limb_t> unite_;   // B^w, w + 1 limbs
  std::vector<mp_limb_t> quotient_, reste_;
  Entier gauche_, droite_, t_;
};

}  // namespace egyptiens
