// The two-term problem as the word strategies read it: q below 2^62, so q²,
// its divisors and every b fit in 128 bits. DeuxTermes poses it; the checks
// on a pair run once per pair found, so they stay inline here.
#pragma once

#include <flint/fmpz.h>

#include <cstddef>
#include <cstdint>

#include "arithmetique/entier.hpp"
#include "calcul/donnees.hpp"

namespace egyptiens {

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;

// A q below 2^62 has at most 15 distinct primes (2·3·…·53 passes 2^64).
constexpr std::size_t premiers_mot_au_plus = 15;

inline void ecrire_mot(Entier& e, u128 v) {
  fmpz_set_uiui(e.get(), static_cast<mp_limb_t>(v >> 64), static_cast<mp_limb_t>(v));
}
// e, non-negative and below 2^128.
inline u128 lire_mot(const Entier& e) {
  mp_limb_t hi = 0, lo = 0;
  fmpz_get_uiui(&hi, &lo, e.get());
  return (static_cast<u128>(hi) << 64) | lo;
}

// p/q = 1/a + 1/b for a from max down to min in steps of z.
struct ProblemeMot {
  const Donnees* d = nullptr;
  unsigned z = 1;
  u64 p = 0, q = 0, min = 0, max = 0;
  u128 M = 0;  // 0: no maximum within reach

  // b of the parity, within the maximum, at least a + T.
  bool convient(u64 a, u128 b) const {
    if ((d->Parite == 1 && (b & 1) == 0) || (d->Parite == 2 && (b & 1) == 1)) return false;
    if (M != 0 && b > M) return false;
    return b >= static_cast<u128>(a) + d->T;
  }
};

}  // namespace egyptiens
