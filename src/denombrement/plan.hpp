// The order in which the count under a maximum decides its denominators, and
// where the lcm of the denominators left drops.
//
// A partial sum s can still reach P/Q only if P/Q − s is a sum of unit
// fractions over the denominators left, so its denominator divides their lcm
// L. The order makes L lose its primes early: by largest prime factor p from
// the largest down, and within one p by the exponent of p from the highest
// down (then increasing). Once the last multiple of p^a is decided, L loses a
// factor p, and every partial sum whose remainder keeps p^a in its
// denominator is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "arithmetique/entier.hpp"

namespace egyptiens {

struct Plan {
  std::vector<std::uint64_t> d;      // the denominators, in the order decided
  std::vector<std::uint64_t> chute;  // L before d[i] over L after it: 1, or what d[i] was the last to hold
  Entier lcm;                        // L before the first step: the lcm of them all
};

// The denominators from `bas` to `haut` by steps of `pas` (1, or 2 under a
// parity), bas >= 1.
Plan planifier(std::uint64_t bas, std::uint64_t haut, unsigned pas);

}  // namespace egyptiens
