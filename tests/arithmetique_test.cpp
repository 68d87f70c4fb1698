// Entier and Rationnel around the points where fmpz changes representation.
#include <gtest/gtest.h>

#include "arithmetique/entier.hpp"
#include "arithmetique/rationnel.hpp"

namespace egyptiens {

namespace {

struct CasDecimal {
  const char* chiffres;
};

class Decimal : public ::testing::TestWithParam<CasDecimal> {};

// Reading digits and writing them back gives the same text, inline or not.
TEST_P(Decimal, AllerRetour) {
  const std::string s = GetParam().chiffres;
  EXPECT_EQ(Entier::depuis_chiffres(s).decimal(), s);
  // Zero has no sign, so negating it must still print "0" and not "-0".
  EXPECT_EQ((-Entier::depuis_chiffres(s)).decimal(), s == "0" ? "0" : "-" + s);
}

// Besides the two sides of the inline limit, 2^64 is the first value past an unsigned 64-bit word,
// and the last one needs several words.
INSTANTIATE_TEST_SUITE_P(Bornes, Decimal,
                         ::testing::Values(CasDecimal{"0"}, CasDecimal{"1"}, CasDecimal{"4294967296"},
                                           CasDecimal{"4611686018427387903"},   // 2^62 - 1, last inline
                                           CasDecimal{"4611686018427387904"},   // 2^62
                                           CasDecimal{"18446744073709551616"},  // 2^64
                                           CasDecimal{"123456789012345678901234567890123456789012345678901234567890"}));

TEST(Rationnel, ToujoursReduitAvecDenominateurPositif) {
  // The common factor 2 goes and the sign moves to the numerator: 4/-6 becomes -2/3.
  Rationnel r(Entier(4), Entier(-6));
  EXPECT_EQ(r.numerateur(), -2);
  EXPECT_EQ(r.denominateur(), 3);
  // 2^65 over 2^64: two operands too large to be inline reduce to the small 2/1.
  Rationnel grand(Entier::depuis_chiffres("36893488147419103232"), Entier::depuis_chiffres("18446744073709551616"));
  EXPECT_EQ(grand.numerateur(), 2);
  EXPECT_EQ(grand.denominateur(), 1);
}

TEST(Rationnel, InversesAjoutesEtRetires) {
  Rationnel r(Entier(1), Entier(2));
  r.retirer_inverse(Entier(3));  // 1/6
  EXPECT_EQ(r, Rationnel(Entier(1), Entier(6)));
  // 1/6 - 1/6: zero too has one reduced form, 0/1, whatever the denominator before.
  r.retirer_inverse(Entier(6));
  EXPECT_EQ(r.numerateur(), 0);
  EXPECT_EQ(r.denominateur(), 1);
  const Entier deux64 = Entier::depuis_chiffres("18446744073709551616");
  // From the 0/1 left above, 1/2^64 twice makes 2/2^64, reduced to 1/2^63, a denominator still
  // past the inline limit.
  r.ajouter_inverse(deux64);
  r.ajouter_inverse(deux64);
  EXPECT_EQ(r.numerateur(), 1);
  EXPECT_EQ(r.denominateur().decimal(), "9223372036854775808");
  EXPECT_LT(Rationnel(Entier(1), Entier(3)), Rationnel(Entier(1), Entier(2)));
}

TEST(Entier, TailleDeTableau) {
  EXPECT_EQ(Entier(12).en_taille(), std::optional<std::size_t>(12));
  EXPECT_EQ(Entier(-1).en_taille(), std::nullopt);
  // 2^64 is one more than a 64-bit size_t can hold, so like a negative value it gives no size.
  EXPECT_EQ(Entier::depuis_chiffres("18446744073709551616").en_taille(), std::nullopt);
}

}  // namespace

}  // namespace egyptiens
