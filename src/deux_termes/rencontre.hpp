// The divisors u of q² with u ≡ −q (mod p) by meeting in the middle: the
// primes of q split into two groups, the divisors of one filed by residue,
// those of the other looked up. About τ_A/2 + τ_B steps instead of the τ/2 of
// walking the window; keeps its tables from problem to problem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "deux_termes/factorisation.hpp"
#include "deux_termes/probleme_mot.hpp"

namespace egyptiens {

class Rencontre {
 public:
  // Splits the primes of q (f, a word's) into the two groups; returns the
  // steps the meeting then takes, which the cost estimate weighs.
  u64 repartir(const Factorisation& f);

  // Appends to `diviseurs` those in [bas, haut], within [1, q], for the q
  // whose primes repartir split.
  void trouver(u64 p, u64 q, u64 bas, u64 haut, std::vector<u64>& diviseurs);

 private:
  template <class V>
  void chercher(u64 q_a, u64 q_b, std::vector<V>& betas, u64 bas, u64 haut, std::vector<u64>& diviseurs);

  // The split: each prime with its exponent in q² and its group, 0 or 1,
  // and the groups' divisor counts.
  std::size_t k_ = 0;
  u64 premiers_[premiers_mot_au_plus];
  unsigned puissances_[premiers_mot_au_plus];
  int groupes_[premiers_mot_au_plus];
  u64 tau_a_ = 0, tau_b_ = 0;
  u64 p_ = 0;  // during trouver

  std::vector<u64> alphas_, cles_alpha_, betas_, cles_beta_;
  std::vector<u128> grands_betas_;  // the β' when q_B passes 2^32
  std::vector<u64> presents_;       // a bit per residue, all clear between problems
  std::vector<std::int32_t> table_, suivant_;
  std::vector<u64> filtre_;
};

}  // namespace egyptiens
