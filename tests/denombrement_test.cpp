// The count under a maximum by the dynamic programme against the search: on
// random calculations (fraction, maximum, minimum, parity, Type; a fixed
// seed, printed with the case that fails), every order the search counts at
// once must have the programme's count; against counts the search made on
// larger maxima (seconds each, on every core), pinned here; and its limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "calcul/donnees.hpp"
#include "demande/demande.hpp"
#include "denombrement/denombrement.hpp"
#include "dialogue/programme.hpp"

namespace egyptiens {

namespace {

constexpr std::uint64_t graine = 20261133;
constexpr int nombre_de_cas = 400;

struct Cas {
  long P, Q, type, parite, minimum, maximum;
  std::string texte() const {
    std::ostringstream s;
    s << P << "/" << Q << " type " << type << " parite " << parite << " minimum " << minimum << " maximum "
      << maximum;
    return s.str();
  }
};

Donnees donnees(const Cas& c) {
  Donnees d;
  d.P = c.P;
  d.Q = c.Q;
  d.T = c.type == 1 ? 0 : 1;
  d.Parite = static_cast<unsigned>(c.parite);
  d.m = c.minimum;
  d.M = c.maximum;
  normaliser(d);
  return d;
}

Entier par_la_recherche(const Cas& c, long n) {
  Demande a;
  a.P = c.P;
  a.Q = c.Q;
  a.n = n;
  a.type = c.type;
  a.parite = static_cast<unsigned>(c.parite);
  a.minimum = c.minimum;
  a.maximum = c.maximum;
  a.compter = true;
  return calculer(a, nullptr).nombre;
}

std::vector<Entier> par_le_programme(const Cas& c, FenetreOrdres f = {}) {
  std::vector<Entier> n;
  EXPECT_EQ(denombrer(donnees(c), f, {}, nullptr, n), FinDenombrement::fini) << c.texte();
  return n;
}

Entier ordre(const std::vector<Entier>& par_ordre, std::size_t n) { return n < par_ordre.size() ? par_ordre[n] : 0; }

TEST(Denombrement, LesOrdresDeLaRechercheSurDesCasAuHasard) {
  std::mt19937_64 g(graine);
  auto entre = [&](long a, long b) { return std::uniform_int_distribution<long>(a, b)(g); };
  long avec_developpements = 0;
  for (int i = 0; i < nombre_de_cas; ++i) {
    Cas c;
    c.P = entre(1, 5);
    c.Q = entre(1, 30);
    c.type = entre(1, 2);
    c.parite = entre(0, 2);
    c.minimum = entre(0, 3) == 0 ? entre(2, 12) : 0;
    // Now and then a maximum whose lcm passes two words: keys held as Entier
    // first, then on two words, then on one.
    const bool large = entre(0, 7) == 0;
    const long bas = std::max(c.minimum, 2L);
    c.maximum = large ? entre(90, 140) : entre(bas, bas + entre(0, 3) * 15);
    const std::vector<Entier> tous = par_le_programme(c);
    const long dernier = large ? 4 : c.type == 1 ? 5 : 6;
    for (long n = 2; n <= dernier; ++n) {
      const Entier attendu = par_la_recherche(c, n);
      ASSERT_EQ(ordre(tous, static_cast<std::size_t>(n)), attendu)
          << "graine " << graine << ", cas " << i << " : " << c.texte() << ", ordre " << n;
      if (attendu != 0) ++avec_developpements;
    }
    // One order alone: its window prunes the sums that cannot end in it.
    const auto n = static_cast<std::size_t>(entre(2, dernier));
    ASSERT_EQ(ordre(par_le_programme(c, {n, n}), n), ordre(tous, n)) << c.texte() << ", ordre " << n << " seul";
  }
  // The cases must hold expansions, not only empty orders.
  EXPECT_GT(avec_developpements, nombre_de_cas / 2);
}

struct Epingle {
  const char* nom;
  Cas cas;
  long ordre;           // 0: the sum over every order
  const char* attendu;  // decimal
};

// Counted by the search (egyptiens --compter, 6 threads: from 0.02 s to 5 min
// each), and the totals over every order by a separate dynamic programme
// written apart (Python, on the same idea).
const Epingle epingles[] = {
    {"un_type2_max256_ordre10", {1, 1, 2, 0, 0, 256}, 10, "2705235"},
    {"un_type2_max256_ordre11", {1, 1, 2, 0, 0, 256}, 11, "18801440"},
    {"un_type2_max400_ordre9", {1, 1, 2, 0, 0, 400}, 9, "1112841"},
    {"un_type1_max120_ordre11", {1, 1, 1, 0, 0, 120}, 11, "8667490"},
    {"demi_type1_pairs_max200_ordre10", {1, 2, 1, 2, 0, 200}, 10, "830940"},
    {"sept_dixiemes_type1_max150_ordre9", {7, 10, 1, 0, 0, 150}, 9, "1030486"},
    {"deux_tiers_type2_impairs_max201_ordre10", {2, 3, 2, 1, 0, 201}, 10, "248"},
    {"cinquieme_type1_min30_max300_ordre8", {1, 5, 1, 0, 30, 300}, 8, "2775"},
    {"quatre_cinquiemes_type2_min5_max180_ordre9", {4, 5, 2, 0, 5, 180}, 9, "2956"},
    {"un_type2_max256_tous", {1, 1, 2, 0, 0, 256}, 0, "3794503156019775505320186139506"},
    {"un_type1_max100_tous", {1, 1, 1, 0, 0, 100}, 0, "35572802331192538857532"},
    {"trois_quarts_type1_max60_tous", {3, 4, 1, 0, 0, 60}, 0, "19259197913"},
    {"deux_tiers_type2_min3_max150_tous", {2, 3, 2, 0, 3, 150}, 0, "92671990005065"},
};

class DenombrementEpingle : public testing::TestWithParam<Epingle> {};

TEST_P(DenombrementEpingle, DonneLeCompte) {
  const Epingle& e = GetParam();
  Entier compte;
  if (e.ordre == 0) {
    for (const Entier& c : par_le_programme(e.cas)) compte += c;
  } else {
    const auto n = static_cast<std::size_t>(e.ordre);
    compte = ordre(par_le_programme(e.cas, {n, n}), n);
  }
  EXPECT_EQ(compte.decimal(), e.attendu) << e.cas.texte();
}

INSTANTIATE_TEST_SUITE_P(Recherche, DenombrementEpingle, testing::ValuesIn(epingles),
                         [](const testing::TestParamInfo<Epingle>& i) { return std::string(i.param.nom); });

// Every order of a run whose counts pass two words, counted again a few
// orders at a time: the windows prune other sums, the counts stay.
TEST(Denombrement, LesFenetresDOrdresDonnentLesMemesComptes) {
  std::size_t bits = 0;
  for (const Cas& c : {Cas{1, 1, 1, 0, 0, 130}, Cas{1, 1, 2, 0, 0, 180}, Cas{3, 2, 2, 1, 0, 121}}) {
    const std::vector<Entier> tous = par_le_programme(c);
    for (const Entier& v : tous) bits = std::max<std::size_t>(bits, fmpz_bits(v.get()));
    for (std::size_t bas = 0; bas < tous.size(); bas += 12) {
      const std::vector<Entier> partie = par_le_programme(c, {bas, bas + 11});
      for (std::size_t n = 0; n < tous.size() + 12; ++n)
        ASSERT_EQ(ordre(partie, n), n >= bas && n <= bas + 11 ? ordre(tous, n) : Entier(0))
            << c.texte() << ", ordres " << bas << " a " << bas + 11 << ", ordre " << n;
    }
  }
  EXPECT_GT(bits, 64u);
}

class Arret final : public SuiviDenombrement {
 public:
  explicit Arret(std::size_t apres) : apres_(apres) {}
  bool continuer(const Progres& p) override {
    vus_ = p;
    return ++regards_ <= apres_;
  }
  Progres vus_;

 private:
  std::size_t apres_, regards_ = 0;
};

// A limit passed or a stop asked for ends the count with nothing counted.
TEST(Denombrement, UneLimiteOuUnArretNeLaissentAucunCompte) {
  const Donnees d = donnees({1, 1, 2, 0, 0, 200});
  std::vector<Entier> n;
  LimitesDenombrement memoire;
  memoire.octets = std::size_t{1} << 20;
  EXPECT_EQ(denombrer(d, {}, memoire, nullptr, n), FinDenombrement::memoire);
  EXPECT_TRUE(n.empty());
  LimitesDenombrement travail;
  travail.travail = 1e5;
  EXPECT_EQ(denombrer(d, {}, travail, nullptr, n), FinDenombrement::travail);
  EXPECT_TRUE(n.empty());
  Arret arret(3);
  EXPECT_EQ(denombrer(d, {}, {}, &arret, n), FinDenombrement::arrete);
  EXPECT_TRUE(n.empty());
  EXPECT_GT(arret.vus_.etape, 0u);
  EXPECT_EQ(arret.vus_.etapes, 200u);
  // Unbounded, the same count runs to its end.
  EXPECT_EQ(denombrer(d, {}, {}, nullptr, n), FinDenombrement::fini);
  EXPECT_FALSE(n.empty());
  // Too many denominators to start, unless P/Q leaves only a few of them.
  Donnees large = d;
  large.M = 1000000;
  EXPECT_EQ(denombrer(large, {}, {}, nullptr, n), FinDenombrement::memoire);
  large.Q = 999999;
  EXPECT_EQ(denombrer(large, {}, {}, nullptr, n), FinDenombrement::fini);
  EXPECT_EQ(n.size(), 2u);  // 1/999999 itself, order 1
}

std::string dialogue(const std::string& reponses, Comptage comptage) {
  std::istringstream entree(reponses);
  std::ostringstream sortie;
  Console c{entree, sortie};
  Moteur moteur;
  moteur.comptage = comptage;
  programme(c, moteur);
  return sortie.str();
}

// The dialogue's counts (K < −1: the first line, every −K-th and the last)
// and its smallest order under a maximum, byte for byte whichever counts:
// the lines the programme shows are worked out from counts of completions.
TEST(Denombrement, LeDialogueEcritCeQueLaRechercheEcrit) {
  std::mt19937_64 g(graine + 1);
  auto entre = [&](long a, long b) { return std::uniform_int_distribution<long>(a, b)(g); };
  for (int i = 0; i < 150; ++i) {
    const long n = entre(0, 3) == 0 ? 0 : entre(2, 6);
    std::ostringstream r;
    const long M = entre(4, 45);
    r << "0\n" << n << '\n' << entre(1, 4) << '\n' << entre(1, 24) << '\n' << entre(1, 2) << '\n' << entre(0, 2)
      << '\n' << (entre(0, 2) == 0 ? entre(1, 6) : 0) << '\n' << M << '\n';
    if (n == 0) r << (entre(0, 1) ? 0 : entre(2, 4)) << '\n' << (entre(0, 1) ? 0 : entre(4, 12)) << '\n';
    static const char* const K[] = {"-2", "-3", "-7", "-40", "-1000000000000", "0", "2"};
    // Listing (K = 0, K > 0) only where the programme may rule out the
    // orders before the smallest.
    r << K[entre(0, n == 0 ? 6 : 4)] << "\n0\n";
    ASSERT_EQ(dialogue(r.str(), Comptage::programme), dialogue(r.str(), Comptage::recherche))
        << "graine " << graine + 1 << ", cas " << i << ", reponses :\n" << r.str();
  }
}

}  // namespace

}  // namespace egyptiens
