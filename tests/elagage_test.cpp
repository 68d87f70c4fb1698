// The bounds that the pruning by the maximum gives one level, worked out by
// hand, at the edges: an expansion right on a bound keeps its value.
#include <gtest/gtest.h>

#include <cstdint>

#include "arithmetique/rationnel.hpp"
#include "parcours/elagage.hpp"

namespace egyptiens {

namespace {

struct CasElagage {
  const char* nom;
  unsigned T, Parite;
  long M, p, q;
  std::size_t termes;
  long Min, Max;          // the level's bounds before the pruning
  long Min_ap, Max_ap;    // after; Max_ap < Min_ap for an empty level
};

class Elaguer : public ::testing::TestWithParam<CasElagage> {};

TEST_P(Elaguer, BornesDuNiveau) {
  const CasElagage& c = GetParam();
  Donnees d;
  d.T = c.T;
  d.Parite = c.Parite;
  d.M = c.M;
  Elagage e(d, c.termes + 1, true);
  Entier Min(c.Min), Max(c.Max);
  e.borner(Entier(c.p), Entier(c.q), c.termes, Max, Min);
  if (c.Max_ap < c.Min_ap) {
    EXPECT_LT(Max, Min);
  } else {
    EXPECT_EQ(Min, Entier(c.Min_ap));
    EXPECT_EQ(Max, Entier(c.Max_ap));
  }
  // At two terms the fast search's level n − 2 prunes on words: the same bounds.
  if (c.termes != 2) return;
  std::int64_t min_mot = c.Min, max_mot = c.Max;
  e.borner_deux(static_cast<std::uint64_t>(c.q), max_mot, min_mot);
  if (c.Max_ap < c.Min_ap) {
    EXPECT_LT(max_mot, min_mot);
  } else {
    EXPECT_EQ(min_mot, c.Min_ap);
    EXPECT_EQ(max_mot, c.Max_ap);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Elaguer,
    ::testing::Values(
        // 3/10 = 1/10 + 1/10 + 1/10 exactly: only x = 10 is left.
        CasElagage{"egal_a_la_plus_petite_somme", 0, 0, 10, 3, 10, 3, 4, 10, 10, 10},
        CasElagage{"sous_la_plus_petite_somme", 0, 0, 10, 29, 100, 3, 4, 10, 1, 0},
        // 1/8 + 1/9 + 1/10 under Type 2: Max falls to 8 to leave room for two more.
        CasElagage{"type2_serre", 1, 0, 10, 121, 360, 3, 3, 8, 8, 8},
        // 1/9 + 1/11 under odd Type 2, M = 12: q = 99 is the product 11·9 itself.
        CasElagage{"type2_impair_denominateur_au_plus_juste", 2, 1, 12, 20, 99, 2, 5, 9, 5, 9},
        // 721 > 10·9: no two terms up to 10 have a denominator that large.
        CasElagage{"denominateur_trop_grand", 0, 0, 10, 100, 721, 2, 8, 10, 1, 0},
        // 1/6 = 1/7 + 1/42 under Type 2, M = 10: b <= 10 leaves a <= 9.
        CasElagage{"type2_deux_termes_sous_le_maximum", 1, 0, 10, 1, 6, 2, 7, 12, 7, 9},
        // 90 = 10·9 is the largest denominator two terms up to 10 can have.
        CasElagage{"deux_termes_denominateur_au_plus_juste", 0, 0, 10, 19, 90, 2, 5, 9, 5, 9},
        // 1/4 − 1/x must reach 1/10 (two even terms up to 20): x >= 20/3, even.
        CasElagage{"parite_de_la_borne_relevee", 0, 2, 20, 1, 4, 3, 6, 12, 8, 12},
        CasElagage{"sans_maximum", 0, 0, 0, 29, 100, 3, 4, 10, 4, 10}),
    [](const ::testing::TestParamInfo<CasElagage>& i) { return std::string(i.param.nom); });

// Past the sums kept exact (M = 2^100, five terms), the bound is weaker but
// still sound: p/q = 1/(B − 4) + ... + 1/B keeps x = B − 4 and little else.
TEST(Elagage, SommesAuDelaDeLaPartieExacte) {
  Entier B(1);
  for (int j = 0; j < 100; ++j) B *= Entier(2);
  Donnees d;
  d.T = 1;
  d.M = B;
  Rationnel reste;
  for (int j = 0; j <= 4; ++j) reste.ajouter_inverse(B - Entier(j));
  Elagage e(d, 6, true);
  Entier Min(2), Max = B;
  e.borner(reste.numerateur(), reste.denominateur(), 5, Max, Min);
  const Entier x = B - Entier(4);
  EXPECT_EQ(Max, x);
  EXPECT_LE(Min, x);
  EXPECT_GE(Min, x - Entier(1));
}

}  // namespace

}  // namespace egyptiens
