// The sieve of small primes, their exponents and what they leave, against
// FLINT's factoring, value by value, on blocks at the start, in the middle
// and at the top of the range it serves.
#include <gtest/gtest.h>

#include <flint/ulong_extras.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "deux_termes/crible.hpp"

namespace egyptiens {

namespace {

TEST(Crible, LesPetitsPremiersDeChaqueValeur) {
  const std::pair<std::uint64_t, std::uint64_t> blocs[] = {
      {1, 1},          {1, 4096},          {2, 2},           {720720 - 100, 720720},
      {999900, 1000000}, {Crible::limite - Crible::bloc, Crible::limite - 1}, {4294901760, 4294901761}};
  Crible crible;
  for (const auto& [bas, haut] : blocs) {
    crible.cribler(bas, haut);
    for (std::uint64_t x = bas; x <= haut; ++x) {
      ASSERT_TRUE(crible.couvre(x));
      n_factor_t f;
      n_factor_init(&f);
      n_factor(&f, x, 1);
      std::vector<std::pair<std::uint64_t, unsigned>> attendus;
      std::uint64_t reste = x;
      for (slong j = 0; j < f.num; ++j) {
        if (f.p[j] * f.p[j] > haut) continue;
        attendus.emplace_back(f.p[j], f.exp[j]);
        for (int e = 0; e < f.exp[j]; ++e) reste /= f.p[j];
      }
      std::sort(attendus.begin(), attendus.end());
      unsigned nombre;
      const std::uint16_t* premiers = crible.premiers(x, nombre);
      const std::uint8_t* exposants = crible.exposants(x);
      std::vector<std::pair<std::uint64_t, unsigned>> obtenus;
      for (unsigned j = 0; j < nombre; ++j) obtenus.emplace_back(premiers[j], exposants[j]);
      ASSERT_EQ(obtenus, attendus) << x << " in [" << bas << ", " << haut << "]";
      EXPECT_EQ(crible.reste(x), reste) << x;
      EXPECT_TRUE(reste == 1 || n_is_prime(reste)) << x;
    }
    EXPECT_FALSE(crible.couvre(haut + 1));
    EXPECT_FALSE(crible.couvre(bas - 1));
  }
}

}  // namespace

}  // namespace egyptiens
