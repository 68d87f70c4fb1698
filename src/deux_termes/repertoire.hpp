// The divisors u of q² with u ≡ −q (mod p) for the problems of one level:
// the level above the two-term solver runs x over a long range under a fixed
// remainder p'/q', and each problem's q = q'·x/g keeps most of q''s primes
// with their exponents. Those primes' divisors, and those of the smallest
// primes to the powers x may bring, are filed once for the whole level, by
// value; a problem lists only the divisors α of the rest of q (mostly a few
// of x's primes) and looks up, for each, the one residue that completes it.
// About τ_A·(1 + q_B/p) steps, against the √(2·τ(q²)) of meeting in the
// middle: the part of q filed is what the meeting lists again for every x.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "deux_termes/factorisation.hpp"
#include "deux_termes/modulo.hpp"
#include "deux_termes/probleme_mot.hpp"

namespace egyptiens {

class Repertoire {
 public:
  // Primes of the family filed, and of the rest of a q below 2^125.
  static constexpr std::size_t famille_au_plus = 16;
  static constexpr std::size_t premiers_au_plus = 26;
  // Divisors filed at most: the table, with twice as many slots, and its
  // filter stay in the second level of cache.
  static constexpr std::size_t repertories_au_plus = 1 << 13;

  // Files the divisors d <= m of m², m the product of the prime powers of
  // f's smallest word primes (a small prime's to a higher power than f's)
  // that keep m below 2^63 and the count filed within repertories_au_plus;
  // nothing to do when they are filed already. p: the numerator of the
  // remainder p/q' whose denominator f factors (0 when past a word), for
  // repartir's hint.
  void preparer(const Factorisation& f, u64 p = 0);
  // The level over: what is filed no longer serves until preparer again.
  void oublier() { actif_ = false; }
  // Whether nothing is filed for the level.
  bool vide() const { return !actif_; }

  // For p/q, f the factorisation of q, p at least 2 and prime to q: q_B,
  // the filed primes that q holds to a power filed, less the largest ones
  // where looking up their divisors would cost more than listing them as
  // part of q_A = q/q_B. With g, when p/q is p'/q' − 1/x for the remainder
  // p'/q' of preparer and (p'x − q')/(q'x) divided by g is p/q, q mod p
  // needs no inverse (0: not known; a hint, checked). Returns the steps
  // trouver then takes, which the cost estimate weighs, or 0 when no filed
  // prime is of use.
  u64 repartir(const Factorisation& f, u64 p, u64 g = 0);

  // Appends to `diviseurs` those in [bas, haut], within [1, q], for the q
  // and p that repartir split. W: u64 for q in a word, u128 on two words.
  template <class W>
  void trouver(W q, W bas, W haut, std::vector<W>& diviseurs);

 private:
  void filer(std::size_t j, u64 d, u64 exposants);
  template <class W>
  u64 q_b_sur_q(const Modulo& mod, W q, u64 q_a) const;
  // Whether a divisor filed with these exponents divides q_B².
  bool convient(u64 exposants) const;
  bool chercher(u64 d, u64& exposants) const {
    const std::size_t dernier = table_.size() - 1;
    for (std::size_t place = hache(d) >> decalage_; table_[place] != 0; place = (place + 1) & dernier)
      if (table_[place] == d) {
        exposants = exposants_[place];
        return true;
      }
    return false;
  }
  static u64 hache(u64 d) { return d * 0x9E3779B97F4A7C15ull; }

  // The family: its primes, smallest first, their exponents in m, and the
  // table of the divisors filed (0 for an empty slot) with their exponents,
  // four bits a prime.
  static constexpr unsigned exposant_au_plus = 7;
  std::size_t k_ = 0;
  bool actif_ = false;
  u64 premiers_[famille_au_plus];
  unsigned plafonds_[famille_au_plus];
  u64 m_ = 1;
  // The remainder p'/q' of preparer: p', each filed prime's exponent in q',
  // and what q' holds besides them (0 when either is past a word).
  u64 p_dessus_ = 0, hors_famille_ = 0;
  unsigned exposants_dessus_[famille_au_plus];
  std::vector<u64> table_;
  std::vector<u64> exposants_;
  unsigned decalage_ = 64;  // a slot from the top bits of the hash
  // 16 bits a slot, from the top bits of the same hash (the divisors filed
  // crowd the small values, which the bits of the values themselves would
  // leave all set): most look-ups miss, and the filter tells so without the
  // table, in a few instructions.
  std::vector<u64> filtre_;
  unsigned decalage_filtre_ = 64;

  // The split of the problem: p, the exponent in q_B² of each filed prime
  // and their product q_B, and the other primes, q_A's, with their
  // exponents in q_A² and the divisor count τ_A.
  u64 p_ = 0, q_b_ = 1, tau_a_ = 1, g_ = 0;
  unsigned char limites_[famille_au_plus];
  std::size_t k_a_ = 0;
  u128 premiers_a_[premiers_au_plus];
  unsigned puissances_a_[premiers_au_plus];
  std::vector<u64> cles_;
};

}  // namespace egyptiens
