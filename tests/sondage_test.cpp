// The estimate of the number of expansions against exact counts, on every
// kind of constraint: the count the program walks (or a published one for
// 1/1 in order 8) must lie within two of the standard errors the probes
// measure on themselves, stopped at a few per cent. Such a test fails by
// chance about once in twenty cases with an honest error: the seed is fixed,
// and the error's honesty is checked apart, over forty seeds. The probes are
// taken in batches of their own seeds, so the figures are the same on any
// number of threads: the test checks that too, and that the order's checks
// settle the cases they rule out exactly, without a probe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "demande/demande.hpp"

namespace egyptiens {

namespace {

struct Cas {
  const char* nom;
  const char* fraction;
  long n, type;
  unsigned parite;
  long minimum, maximum;
  double connu;  // published, or 0: counted here by the walk
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

Demande demande(const Cas& c) {
  Demande d;
  EXPECT_TRUE(lire_fraction(c.fraction, d.P, d.Q));
  d.n = c.n;
  d.type = c.type;
  d.parite = c.parite;
  d.minimum = c.minimum;
  d.maximum = c.maximum;
  return d;
}

double exact(const Cas& c) {
  if (c.connu != 0) return c.connu;
  Demande d = demande(c);
  d.compter = true;
  return fmpz_get_d(calculer(d, nullptr).nombre.get());
}

class SondageContreLeCompte : public ::testing::TestWithParam<Cas> {};

TEST_P(SondageContreLeCompte, DansDeuxErreursType) {
  const Cas& c = GetParam();
  const double vrai = exact(c);
  Objectif o;
  o.precision = 0.03;
  o.graine = 7;
  const BilanEstime b = estimer(demande(c), o);
  ASSERT_FALSE(b.exact);
  const Sondage& s = b.sondage;
  EXPECT_LE(s.erreur, o.precision * s.developpements) << s.sondes << " probes";
  EXPECT_GT(s.erreur, 0);
  EXPECT_LE(std::abs(s.developpements - vrai), 2 * s.erreur)
      << "estimate " << s.developpements << ", standard error " << s.erreur << ", exact " << vrai << ", seed "
      << o.graine << ", " << s.sondes << " probes";
  EXPECT_GT(s.secondes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SondageContreLeCompte,
    ::testing::Values(Cas{"un_ordre_6", "1", 6, 1, 0, 0, 0, 3462}, Cas{"un_ordre_7", "1", 7, 1, 0, 0, 0, 294314},
                      Cas{"un_ordre_8", "1", 8, 1, 0, 0, 0, 159330691},
                      Cas{"un_500e_ordre_4", "1/500", 4, 1, 0, 0, 0, 0},
                      Cas{"un_120e_ordre_4", "1/120", 4, 1, 0, 0, 0, 0},
                      Cas{"un_impairs_ordre_9", "1", 9, 1, 1, 0, 0, 0},
                      Cas{"un_pairs_ordre_7", "1", 7, 1, 2, 0, 0, 0},
                      Cas{"un_minimum_3_ordre_8", "1", 8, 1, 0, 3, 0, 0},
                      Cas{"trois_septiemes_maximum_ordre_5", "3/7", 5, 1, 0, 0, 200, 0},
                      Cas{"un_type_2_ordre_7", "1", 7, 2, 0, 0, 0, 0},
                      Cas{"deux_tiers_type_2_impairs_ordre_6", "2/3", 6, 2, 1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

// The standard error is the probes' own: over forty seeds, the estimates of
// 1/1 in order 6 stopped at 3 % fall within two of it about as often as a
// normal law says (38 of 40 here), centred on the count. An error computed
// too small, or a weight that leans, moves these figures far off.
TEST(Sondage, ErreurTypeHonnete) {
  Demande d;
  d.n = 6;
  const double vrai = 3462;
  double dehors = 0, somme = 0, carres = 0;
  const int graines = 40;
  for (int g = 1; g <= graines; ++g) {
    Objectif o;
    o.precision = 0.03;
    o.graine = static_cast<std::uint64_t>(g);
    const Sondage s = estimer(d, o).sondage;
    const double z = (s.developpements - vrai) / s.erreur;
    dehors += std::abs(z) > 2;
    somme += z;
    carres += z * z;
  }
  const double moyenne = somme / graines, ecart = std::sqrt(carres / graines - moyenne * moyenne);
  EXPECT_LE(dehors, 5);
  EXPECT_LT(std::abs(moyenne), 0.6);
  EXPECT_LT(ecart, 1.3);
  EXPECT_GT(ecart, 0.5);
}

// Batches of their own seeds, taken in order: the same figures on one
// thread and on four, whatever the timing and whichever thread's cache of
// strata a probe meets (a stratum listed by another path kept its divisors
// in another order, and 20 000 probes of order 7 showed it).
TEST(Sondage, MemesChiffresQuelQueSoitLeNombreDeFils) {
  Demande d;
  d.n = 7;
  Objectif o;
  o.sondes = 20000;
  o.graine = 11;
  d.fils = 1;
  const Sondage un = estimer(d, o).sondage;
  d.fils = 4;
  const Sondage trois = estimer(d, o).sondage;
  EXPECT_EQ(un.sondes, trois.sondes);
  EXPECT_EQ(un.developpements, trois.developpements);
  EXPECT_EQ(un.erreur, trois.erreur);
  o.graine = 12;
  EXPECT_NE(estimer(d, o).sondage.developpements, un.developpements);
}

// What the checks of an order settle is exact, with no probe: P/Q above the
// largest sum, a maximum too small, the odd parity with an even Q, and the
// single expansion of P/Q equal to the largest sum.
TEST(Sondage, ChecksDeLOrdreExacts) {
  struct Regle {
    const char* fraction;
    long n, type, maximum;
    unsigned parite;
    double compte;
    Raison raison;
  };
  for (const Regle& r :
       {Regle{"3", 2, 1, 0, 0, 0, Raison::trop_grand}, Regle{"1/2", 4, 2, 3, 0, 0, Raison::m_trop_petit},
        Regle{"1/2", 5, 1, 0, 1, 0, Raison::aucune}, Regle{"1", 2, 1, 0, 2, 1, Raison::aucune}}) {
    Objectif o;
    o.precision = 0.01;
    const BilanEstime b = estimer(demande(Cas{r.fraction, r.fraction, r.n, r.type, r.parite, 0, r.maximum, 0}), o);
    EXPECT_TRUE(b.exact) << r.fraction << " order " << r.n;
    EXPECT_EQ(b.sondage.developpements, r.compte) << r.fraction << " order " << r.n;
    EXPECT_EQ(b.raison, r.raison) << r.fraction << " order " << r.n;
    EXPECT_EQ(b.sondage.sondes, 0u);
  }
}

}  // namespace

}  // namespace egyptiens
