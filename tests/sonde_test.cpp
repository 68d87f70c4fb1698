// The probes of the estimate of the work left, on whole orders small enough
// to walk: the closed form of the widest ranges against a brute-force count
// of each range, and the mean of many probes against the passes the walk
// really takes, with a spread per probe small enough that a second's probes
// settle (uniform draws spread several times more). The seed is fixed, so
// the figures do not vary from run to run.
#include <flint/fmpq.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "parcours/enumeration.hpp"
#include "parcours/parcours.hpp"
#include "parcours/sonde.hpp"

namespace egyptiens {

namespace {

struct Cas {
  const char* nom;
  long P, Q, n;
  unsigned T, Parite;
  long m, M;
  double ecart;  // the spread of one probe, relative to the passes, at most
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

class SansCoupe final : public Destinataire {
 public:
  bool recevoir(const std::vector<Entier>&, bool) override { return true; }
  std::uint64_t en_bloc() override { return 0; }
  bool recevoir_compte(std::uint64_t, const std::vector<Entier>&, bool, const Entier&, const Entier&) override {
    return true;
  }
  Suite controle() override { return Suite::continuer; }
};

Donnees donnees(const Cas& c) {
  Donnees d;
  d.P = c.P;
  d.Q = c.Q;
  d.n = c.n;
  d.T = c.T;
  d.Parite = c.Parite;
  d.m = c.m;
  d.M = c.M;
  return d;
}

double passes_du_parcours(const Donnees& d, std::size_t n, unsigned z) {
  Parcours parcours(d, n, z, Reglage{}, passes_par_controle);
  SansCoupe destinataire;
  std::vector<Depart> rien;
  EXPECT_EQ(parcours.parcourir(ordre_entier(d, n), destinataire, rien), Parcours::Fin::epuisee);
  return static_cast<double>(parcours.passes());
}

// The tree walked by brute force on words, with no maximum: each level tries
// every value from the smallest allowed up to k/r, the remainder being r = a/b
// with k terms left. Counts the nodes down to level n − 2 and checks, at each
// node of level n − 3, the probe's closed form against the values of level
// n − 2 it counts.
struct Brute {
  using mot = long long;
  const Cas& c;
  const std::size_t n;
  Sonde& sonde;
  double noeuds = 0;
  int ecarts = 0;

  bool permis(mot x) const { return c.Parite == 0 || (x % 2 == 1) == (c.Parite == 1); }

  // Level l's values over the remainder a/b, each at least `bas`; their count.
  double niveau(std::size_t l, mot a, mot b, mot bas) {
    const mot k = static_cast<mot>(n - l + 1);
    double valeurs = 0;
    for (mot x = bas; a * x <= k * b; ++x) {
      if (a * x <= b || !permis(x)) continue;
      valeurs += 1;
      if (l + 2 == n) continue;
      const mot g = std::gcd(a * x - b, b * x);
      const double sous = niveau(l + 1, (a * x - b) / g, b * x / g, x + c.T);
      if (l + 3 != n) continue;
      const double closes = sonde.passes_sous(Entier(static_cast<slong>(a)), Entier(static_cast<slong>(b)),
                                               Entier(static_cast<slong>(x)));
      if (closes != sous && ecarts++ < 5)
        ADD_FAILURE() << "level " << l << ", x " << x << ": " << closes << " against " << sous;
    }
    noeuds += valeurs;
    return valeurs;
  }
};

class SondeSurUnOrdre : public ::testing::TestWithParam<Cas> {};

TEST_P(SondeSurUnOrdre, FormeCloseEgaleAuCompteDesValeurs) {
  const Cas& c = GetParam();
  if (c.M != 0) GTEST_SKIP() << "the pruning under a maximum is not brute-forced";
  const Donnees d = donnees(c);
  const std::size_t n = static_cast<std::size_t>(c.n);
  const unsigned z = c.Parite != 0 ? 2 : 1;
  Sonde sonde(d, n, z, Reglage{});
  Brute brute{c, n, sonde};
  brute.niveau(1, c.P, c.Q, std::max<long>(c.m, 1));
  EXPECT_EQ(brute.noeuds, passes_du_parcours(d, n, z));
}

TEST_P(SondeSurUnOrdre, MoyenneProcheDesPassesReellesEtPeuDispersee) {
  const Cas& c = GetParam();
  const Donnees d = donnees(c);
  const std::size_t n = static_cast<std::size_t>(c.n);
  const unsigned z = c.Parite != 0 ? 2 : 1;
  const double exact = passes_du_parcours(d, n, z);

  Sonde sonde(d, n, z, Reglage{});
  const Depart u = ordre_entier(d, n);
  const unsigned graine = 2026;
  std::mt19937_64 alea(graine);
  constexpr int sondes = 20000;
  double somme = 0, carres = 0;
  for (int j = 0; j < sondes; ++j) {
    const double v = sonde.passes(u, alea);
    somme += v;
    carres += v * v;
  }
  const double estimee = somme / sondes;
  const double ecart = std::sqrt(std::max(0.0, carres / sondes - estimee * estimee)) / exact;
  EXPECT_GT(estimee, exact / 1.2) << "passes " << exact << ", seed " << graine;
  EXPECT_LT(estimee, exact * 1.2) << "passes " << exact << ", seed " << graine;
  EXPECT_LT(ecart, c.ecart) << "seed " << graine;
}

// Past machine words a value of level n − 2 weighs as many passes as the
// walk counts for it: under x1 = N + 1 of 1/N in order 4 the values y of
// level 2 run on words while 2·N(N + 1)·y <= COEFF_MAX.
TEST(SondeSousLeNiveauDeuxTermes, PoidsDesProblemesSurFmpz) {
  for (const long N : {1000L, 30000L, 3263442L}) {
    Donnees d;
    d.P = 1;
    d.Q = N;
    d.n = 4;
    Sonde sonde(d, 4, 1, Reglage{});
    __extension__ typedef unsigned __int128 u128;
    const u128 q = static_cast<u128>(N) * (N + 1), bas = q + 1, haut = 3 * q;
    const u128 limite = static_cast<u128>(COEFF_MAX) / (2 * q);
    const u128 mots = limite >= haut ? haut - bas + 1 : limite >= bas ? limite - bas + 1 : 0;
    const double attendu = static_cast<double>(mots) +
                           static_cast<double>(haut - bas + 1 - mots) * static_cast<double>(passes_par_probleme_grand);
    EXPECT_DOUBLE_EQ(sonde.passes_sous(Entier(1), Entier(N), Entier(N + 1)), attendu) << "N = " << N;
  }
}

// Under the first 12 terms of Sylvester's sequence the remainder's
// denominator has about 4000 bits and its ranges more values than a double
// holds: the probes give a positive count, infinite maybe, and never a rank
// out of a double's range (GMP stops the process on one).
TEST(SondeSousLeNiveauDeuxTermes, NombresDeMilliersDeBits) {
  Donnees d;
  d.P = 1;
  d.Q = 1;
  d.n = 16;
  const std::size_t n = 16, b = 13;
  Depart u;
  u.b = b;
  u.prefixe.resize(b);
  u.p = 1;
  u.q = 1;
  Entier s = 2;
  for (std::size_t l = 1; l < b; ++l) {
    u.prefixe[l] = s;
    _fmpq_sub(u.p.get(), u.q.get(), u.p.get(), u.q.get(), un().get(), s.get());
    s = s * s - s + 1;
  }
  Entier t;
  bornes_apres(d, u.p, u.q, n - b + 1, u.prefixe[b - 1], u.bas, u.haut, t);
  ASSERT_GE(u.haut, u.bas);
  Sonde sonde(d, n, 1, Reglage{});
  std::mt19937_64 alea(5);
  for (int j = 0; j < 100; ++j) {
    const double v = sonde.passes(u, alea);
    ASSERT_GT(v, 0) << "seed 5, probe " << j;
  }
}

// The spreads allowed are about twice those measured.
INSTANTIATE_TEST_SUITE_P(Table, SondeSurUnOrdre,
                         ::testing::Values(Cas{"un_ordre_5", 1, 1, 5, 0, 0, 1, 0, 1.2},
                                           Cas{"un_ordre_6", 1, 1, 6, 0, 0, 1, 0, 2.5},
                                           Cas{"deux_tiers_type2_ordre_5", 2, 3, 5, 1, 0, 1, 0, 1.4},
                                           Cas{"un_impairs_ordre_9", 1, 1, 9, 2, 1, 1, 0, 14},
                                           Cas{"un_ordre_7", 1, 1, 7, 0, 0, 1, 0, 4},
                                           Cas{"trois_septiemes_maximum_ordre_5", 3, 7, 5, 0, 0, 1, 200, 1.1},
                                           Cas{"un_minimum_3_ordre_6", 1, 1, 6, 0, 0, 3, 0, 2.5},
                                           Cas{"un_minimum_3_ordre_7", 1, 1, 7, 0, 0, 3, 0, 5},
                                           Cas{"un_120e_ordre_4", 1, 120, 4, 0, 0, 1, 0, 0.25}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace

}  // namespace egyptiens
