// The divisors u of q² with u ≡ −q (mod p) by meeting in the middle: the
// primes of q split into two groups, the divisors of one filed by residue,
// those of the other looked up. About τ_A/2 + τ_B steps instead of the τ/2 of
// walking the window; keeps its tables from problem to problem, and the
// divisors of the primes that a run of problems shares from one to the next.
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
  // steps the meeting then takes, which the cost estimate weighs. `commun`,
  // when not null, factors a number q_c whose primes the problems posed one
  // after another share (those of the remainder above, for the values of
  // one level): with q_B made of them, the β' are filed once by value for
  // every problem of q_c, and only the α are listed.
  u64 repartir(const Factorisation& f, u64 p, const Factorisation* commun, u64 q_c);

  // Appends to `diviseurs` those in [bas, haut], within [1, q], for the q
  // whose primes repartir split.
  void trouver(u64 p, u64 q, u64 bas, u64 haut, std::vector<u64>& diviseurs);

 private:
  template <class V>
  void chercher(u64 q_a, u64 q_b, std::vector<V>& betas, u64 bas, u64 haut, std::vector<u64>& diviseurs);
  void chercher_partage(u64 q_a, u64 bas, u64 haut, std::vector<u64>& diviseurs);
  void choisir_communs(const Factorisation& commun, u64 q_c);
  u64 diviseurs_de(std::size_t masque, std::vector<u64>& valeurs) const;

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

  // The primes of q_c that may make q_B, in q_c's order, with their
  // exponents in q_c: those whose divisors are the most for their size, q_B²
  // at most q_c/2, so that a β' ≡ t (mod p) up to q_B² is mostly t itself.
  u64 q_c_ = 0;
  std::size_t nombre_communs_ = 0;
  u64 communs_[premiers_mot_au_plus];
  ulong exposants_communs_[premiers_mot_au_plus];
  u64 puissances_communs_[premiers_mot_au_plus];  // each to its exponent in q_c
  // The β' of the q_B that a set of them makes (a bit per prime of
  // communs_), as an open-addressing set of values, 0 for an empty slot.
  // Values of one level that share a prime with q_c drop it from q_B: a few
  // such sets serve the range.
  struct Partage {
    unsigned masque = 0;  // 0: unused
    u64 q_b = 0;
    unsigned bits = 0;
    std::vector<u64> ensemble;
  };
  static constexpr std::size_t partages_au_plus = 4;
  Partage partages_[partages_au_plus];
  std::size_t prochain_partage_ = 0;
  std::vector<u64> valeurs_partage_;  // the β' of a set being made
  unsigned masque_ = 0;  // the set of this problem's q_B, 0 when it meets the usual way
};

}  // namespace egyptiens
