// Counting the pairs of p = 1 from the exponents of q alone, when the window
// holds every divisor that gives one: a long count meets many such problems.
#pragma once

#include <cstddef>
#include <vector>

#include "deux_termes/probleme_mot.hpp"
#include "deux_termes/sortie.hpp"

namespace egyptiens {

class FormeClose {
 public:
  // pb with p = 1, its window of divisors [bas, haut], the k primes of q and
  // their exponents in q²: true when the count, its first and its last pair
  // went into `sortie`; false when the window cuts the divisors that count,
  // or the grid of a is not theirs.
  bool compter(const ProblemeMot& pb, const u64* premiers, const unsigned* puissances, std::size_t k, u64 bas,
               u64 haut, Sortie& sortie);

 private:
  void plus_grand(std::size_t i, u64 u, u64& meilleur) const;

  const u64* premiers_ = nullptr;
  std::size_t k_ = 0;
  u64 q_ = 0;
  // Each prime's exponent in the divisors that count spans this many steps
  // above its lowest.
  std::vector<unsigned> etendues_;
  std::vector<u128> produits_;  // of the spans' prime powers from i on, saturated
};

}  // namespace egyptiens
