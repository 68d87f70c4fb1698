// Divisibility by a fixed word without dividing, and division by it as long
// as it goes, against the machine's division: divisors even and odd, small
// and past 2^32, values made of a known power of them, under every bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "deux_termes/divisibilite.hpp"

namespace egyptiens {

namespace {

TEST(Multiple, RetirerCommeLaDivision) {
  const std::uint64_t graine = 20261219;
  std::mt19937_64 hasard(graine);
  const std::uint64_t diviseurs[] = {2, 3, 4, 6, 7, 12, 1024, 65521, 4294967291, 6442450938, 1ull << 40};
  for (const std::uint64_t d : diviseurs) {
    const Multiple m(d);
    for (int essai = 0; essai < 200; ++essai) {
      // x = d^k·c: c is a multiple of d only by chance, which is then counted too.
      std::uint64_t x = hasard() >> (hasard() % 64) | 1;
      unsigned k = 0;
      while (k < 3 && x <= ~std::uint64_t{0} / d) {
        x *= d;
        ++k;
      }
      std::uint64_t attendu = 0, reste = x;
      while (reste % d == 0) {
        reste /= d;
        ++attendu;
      }
      ASSERT_EQ(m.de(x), x % d == 0) << "d " << d << " x " << x << ", seed " << graine;
      for (std::uint64_t borne = 0; borne <= attendu + 1; ++borne) {
        std::uint64_t y = x, aussi = x;
        const std::uint64_t e = m.retirer(y, borne, &aussi);
        const std::uint64_t voulu = std::min(borne, attendu);
        ASSERT_EQ(e, voulu) << "d " << d << " x " << x << " bound " << borne << ", seed " << graine;
        std::uint64_t z = x;
        for (std::uint64_t j = 0; j < voulu; ++j) z /= d;
        ASSERT_EQ(y, z) << "d " << d << " x " << x << " bound " << borne << ", seed " << graine;
        ASSERT_EQ(aussi, z) << "d " << d << " x " << x << " bound " << borne << ", seed " << graine;
      }
      std::uint64_t y = x;
      ASSERT_EQ(m.retirer(y), attendu) << "d " << d << " x " << x << ", seed " << graine;
      ASSERT_EQ(y, reste) << "d " << d << " x " << x << ", seed " << graine;
    }
  }
}

}  // namespace

}  // namespace egyptiens
