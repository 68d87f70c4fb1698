// Counts known from outside this program, under every setting of the search.
// The differential test only compares the fast search with the plain loop, so
// a fault both share (a bound, a constraint, a lost value of a level) passes
// it; these totals come from published sequences and from a separate brute
// force (Python, exact fractions, every level walked down to two terms solved
// by divisors of q²), and catch it.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>

#include "dialogue/programme.hpp"

namespace egyptiens {

namespace {

struct Compte {
  const char* nom;
  const char* parametres;  // n, P, Q, Type, parity, minimum, maximum, one per line
  std::uint64_t attendu;
};

// 1/1 in Type 1 and Type 2: OEIS A002966 and A006585. The rest: the brute force.
const Compte comptes[] = {
    {"un_ordre2_type1", "2\n1\n1\n1\n0\n0\n0\n", 1},
    {"un_ordre3_type1", "3\n1\n1\n1\n0\n0\n0\n", 3},
    {"un_ordre4_type1", "4\n1\n1\n1\n0\n0\n0\n", 14},
    {"un_ordre5_type1", "5\n1\n1\n1\n0\n0\n0\n", 147},
    {"un_ordre6_type1", "6\n1\n1\n1\n0\n0\n0\n", 3462},
    {"un_ordre2_type2", "2\n1\n1\n2\n0\n0\n0\n", 0},
    {"un_ordre3_type2", "3\n1\n1\n2\n0\n0\n0\n", 1},
    {"un_ordre4_type2", "4\n1\n1\n2\n0\n0\n0\n", 6},
    {"un_ordre5_type2", "5\n1\n1\n2\n0\n0\n0\n", 72},
    {"un_ordre6_type2", "6\n1\n1\n2\n0\n0\n0\n", 2320},
    {"vingtieme_ordre4_type1", "4\n1\n20\n1\n0\n0\n0\n", 29662},
    {"vingtieme_ordre4_type2", "4\n1\n20\n2\n0\n0\n0\n", 28554},
    {"vingtieme_ordre4_pairs", "4\n1\n20\n1\n2\n0\n0\n", 5370},
    {"deux_sur_21_ordre4_impairs", "4\n2\n21\n1\n1\n0\n0\n", 737},
    {"deux_sur_21_ordre4_type2_impairs_max3000", "4\n2\n21\n2\n1\n0\n3000\n", 129},
    {"vingtieme_ordre4_min40", "4\n1\n20\n1\n0\n40\n0\n", 2109},
    {"vingtieme_ordre4_max5000", "4\n1\n20\n1\n0\n0\n5000\n", 8544},
    {"vingtieme_ordre4_type2_pairs_min30_max100000", "4\n1\n20\n2\n2\n30\n100000\n", 1570},
};

// The number of the last expansion shown in interval mode, 0 when none is.
std::uint64_t compter(const Compte& c, const Moteur& moteur) {
  std::istringstream entree(std::string("0\n") + c.parametres + "-1000000000000\n0\n");
  std::ostringstream sortie;
  Console console{entree, sortie};
  EXPECT_EQ(programme(console, moteur), 0);
  static const std::regex numerotee(R"(^(\d+)  :  )");
  std::uint64_t dernier = 0;
  std::istringstream lignes(sortie.str());
  std::smatch m;
  for (std::string ligne; std::getline(lignes, ligne);)
    if (std::regex_search(ligne, m, numerotee)) dernier = std::stoull(m[1]);
  return dernier;
}

class ComptesConnus : public testing::TestWithParam<Compte> {};

TEST_P(ComptesConnus, ChaqueReglageDonneLeCompte) {
  Moteur paralleles(Methode::rapide);
  paralleles.fils = 3;
  paralleles.petites_unites = true;
  paralleles.garder_les_fils = true;
  const struct {
    Moteur moteur;
    const char* nom;
  } reglages[] = {{Methode::rapide, "rapide"},
                  {Methode::reference, "reference"},
                  {Reglage{.strategie = Strategie::essais}, "essais"},
                  {Reglage{.strategie = Strategie::diviseurs}, "diviseurs"},
                  {Reglage{.strategie = Strategie::rencontre}, "rencontre"},
                  {Reglage{.grands = true}, "grands"},
                  {paralleles, "3_fils_petites_unites"}};
  for (const auto& r : reglages) EXPECT_EQ(compter(GetParam(), r.moteur), GetParam().attendu) << r.nom;
}

// The first expansion of 2/3 in 600000 terms, all 900000, so deep that the
// factorisation of the last remainder, made from the level above it and so
// on up, overflowed the stack when it recursed (a crash after the first
// 10^5 levels or so): under every setting of the fast search, one expansion
// shown, then the end of the calculation.
TEST(OrdreProfond, LaFactorisationDescendSansPile) {
  for (const Reglage r : {Reglage{}, Reglage{.strategie = Strategie::diviseurs},
                          Reglage{.strategie = Strategie::rencontre}, Reglage{.grands = true}}) {
    std::istringstream entree("0\n600000\n2\n3\n1\n0\n0\n0\n1\n-1\n0\n");
    std::ostringstream sortie;
    Console console{entree, sortie};
    EXPECT_EQ(programme(console, r), 0);
    EXPECT_NE(sortie.str().find("\n1  :  900000  |  900000  |  "), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Publies, ComptesConnus, testing::ValuesIn(comptes),
                         [](const testing::TestParamInfo<Compte>& i) { return std::string(i.param.nom); });

}  // namespace

}  // namespace egyptiens
