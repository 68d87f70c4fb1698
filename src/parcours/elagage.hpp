// Pruning by the maximum in the fast search: k unit fractions whose
// denominators are all at most M sum to at least those of the k largest values
// allowed, and to a fraction whose denominator is at most their product. A
// remainder that misses either has no expansion below it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "arithmetique/entier.hpp"
#include "calcul/donnees.hpp"

namespace egyptiens {

// Built once per order; keeps scratch numbers, so one per search thread.
class Elagage {
 public:
  // Does nothing when d has no maximum or when `actif` is false.
  Elagage(const Donnees& d, std::size_t n, bool actif);

  // Narrows [Min, Max], the bounds of a level whose remainder p/q `termes`
  // denominators (its own included, at least 2) must express, to the values
  // that can still complete an expansion, or leaves it empty (Max < Min).
  // Both stay of the parity, so Min ≡ Max (mod z).
  void borner(const Entier& p, const Entier& q, std::size_t termes, Entier& Max, Entier& Min) {
    if (actif_ && Max >= Min) borner_actif(p, q, termes, Max, Min);
  }
  // borner at two terms on word values, the remainder's denominator q below 2^62.
  void borner_deux(std::uint64_t q, std::int64_t& Max, std::int64_t& Min) const {
    if (!actif_ || Max < Min) return;
    if (q > produit_deux_) {
      Min = Max + 1;
    } else if (Max > max_deux_) {
      Max = max_deux_;
    }
  }

 private:
  void borner_actif(const Entier& p, const Entier& q, std::size_t termes, Entier& Max, Entier& Min);
  // N/D at most the smallest sum of k allowed values up to M', exact for
  // k <= k0. Only for k values that fit at or above 1.
  void somme(std::size_t k, const Entier*& N, const Entier*& D);

  const Donnees& d_;
  bool actif_ = false;
  Entier Mp_;  // M', the largest value of the parity up to M
  // The smallest sums S_0 = 0 to S_k0 as fractions; beyond k0, each further
  // term counts as 1/E, E = M' − k0·T, which is at most what it adds.
  std::vector<Entier> num_, den_;
  Entier E_;
  // produits_[t]: the product of the t largest distinct values allowed, for
  // the first few t. The denominator of a remainder divides the lcm of its
  // terms, so is at most that.
  std::vector<Entier> produits_;
  Entier a_, b_, N_, D_;  // scratch
  // At two terms, in words: produits_[2] (the largest word when absent or
  // past 64 bits) and M' − T (the largest word without a gap).
  std::uint64_t produit_deux_ = ~std::uint64_t{0};
  std::int64_t max_deux_ = INT64_MAX;
};

}  // namespace egyptiens
