// The probes of the estimate of the work left, on whole orders small enough
// to walk: the mean of many probes (Knuth's estimator, unbiased) must come
// within a fifth of the passes the walk really takes. The seed is fixed, so
// the figures do not vary from run to run.
#include <gtest/gtest.h>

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

class SondeSurUnOrdre : public ::testing::TestWithParam<Cas> {};

TEST_P(SondeSurUnOrdre, MoyenneProcheDesPassesReelles) {
  const Cas& c = GetParam();
  Donnees d;
  d.P = c.P;
  d.Q = c.Q;
  d.n = c.n;
  d.T = c.T;
  d.Parite = c.Parite;
  d.m = c.m;
  d.M = c.M;
  const std::size_t n = static_cast<std::size_t>(c.n);
  const unsigned z = c.Parite != 0 ? 2 : 1;
  Depart tout;
  tout.prefixe.resize(1);
  Entier t;
  bornes_du_reste(d, d.P, d.Q, n, tout.bas, tout.haut, t);
  if (tout.bas < d.m) tout.bas = d.m;
  tout.p = d.P;
  tout.q = d.Q;
  ASSERT_GE(tout.haut, tout.bas);

  Parcours parcours(d, n, z, Reglage{}, passes_par_controle);
  SansCoupe destinataire;
  std::vector<Depart> rien;
  ASSERT_EQ(parcours.parcourir(tout, destinataire, rien), Parcours::Fin::epuisee);
  const double exact = static_cast<double>(parcours.passes());

  Sonde sonde(d, n, z, Reglage{});
  std::mt19937_64 alea(2026);
  constexpr int sondes = 20000;
  double somme = 0;
  for (int j = 0; j < sondes; ++j) somme += sonde.passes(tout, alea);
  const double estimee = somme / sondes;
  EXPECT_GT(estimee, exact / 1.2) << "passes " << exact;
  EXPECT_LT(estimee, exact * 1.2) << "passes " << exact;
}

INSTANTIATE_TEST_SUITE_P(Table, SondeSurUnOrdre,
                         ::testing::Values(Cas{"un_ordre_5", 1, 1, 5, 0, 0, 1, 0},
                                           Cas{"un_ordre_6", 1, 1, 6, 0, 0, 1, 0},
                                           Cas{"deux_tiers_type2_ordre_5", 2, 3, 5, 1, 0, 1, 0},
                                           Cas{"un_impairs_ordre_9", 1, 1, 9, 2, 1, 1, 0},
                                           Cas{"un_ordre_7", 1, 1, 7, 0, 0, 1, 0},
                                           Cas{"trois_septiemes_maximum_ordre_5", 3, 7, 5, 0, 0, 1, 200},
                                           Cas{"un_minimum_3_ordre_6", 1, 1, 6, 0, 0, 3, 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace

}  // namespace egyptiens
