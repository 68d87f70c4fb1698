// The divisors u of q² with u ≡ −q (mod p) by meeting in the middle: the
// primes of q split into two groups, the divisors of one filed by residue,
// those of the other looked up. About τ_A/2 + τ_B steps instead of the τ/2 of
// walking the window; keeps its tables from problem to problem. For q in a
// word, and for q on two words when each group's part of q fits in one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "deux_termes/factorisation.hpp"
#include "deux_termes/probleme_mot.hpp"

namespace egyptiens {

class Rencontre {
 public:
  // A q below 2^125 has at most 26 distinct primes (2·3·…·103 passes 2^127).
  static constexpr std::size_t premiers_au_plus = 26;

  // Splits the primes of q (f, below 2^125) into the two groups; returns the
  // steps the meeting then takes, which the cost estimate weighs, or 0 when
  // no split keeps each group's part of q within a word.
  u64 repartir(const Factorisation& f);

  // Appends to `diviseurs` those in [bas, haut], within [1, q], for the q
  // whose primes repartir split, with u ≡ −q (mod p), p prime to q.
  // W: u64 for q in a word, u128 on two words.
  template <class W>
  void trouver(u64 p, W bas, W haut, std::vector<W>& diviseurs);

 private:
  template <class W, class V>
  void chercher(std::vector<V>& betas, W bas, W haut, std::vector<W>& diviseurs);

  // The split: each prime with its exponent in q² and its group, 0 or 1,
  // the groups' divisor counts and their parts of q.
  std::size_t k_ = 0;
  u64 premiers_[premiers_au_plus];
  unsigned puissances_[premiers_au_plus];
  int groupes_[premiers_au_plus];
  u64 tau_a_ = 0, tau_b_ = 0;
  u64 q_a_ = 1, q_b_ = 1;
  u64 p_ = 0;  // during trouver

  std::vector<u64> alphas_, cles_alpha_, betas_, cles_beta_;
  std::vector<u128> grands_betas_;  // the β' when q_B passes 2^32
  std::vector<u64> presents_;       // a bit per residue, all clear between problems
  std::vector<std::int32_t> table_, suivant_;
  std::vector<u64> filtre_;
};

}  // namespace egyptiens
