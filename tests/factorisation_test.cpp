// Factoring by the primes known from the level above, against FLINT's own
// factoring, with one factorisation of known primes reused and changed from
// value to value as the search does: its tests of divisibility must follow it.
// A long factorisation runs in a child process: its answer is FLINT's, and
// given up, it leaves no process and no scratch file behind.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "deux_termes/factorisation.hpp"

namespace egyptiens {

namespace {

std::map<std::string, ulong> en_table(const Factorisation& f) {
  std::map<std::string, ulong> r;
  for (std::size_t j = 0; j < f.nombre; ++j) r[f.premiers[j].decimal()] += f.exposants[j];
  return r;
}

std::map<std::string, ulong> par_flint(const Entier& v) {
  fmpz_factor_t f;
  fmpz_factor_init(f);
  fmpz_factor(f, v.get());
  std::map<std::string, ulong> r;
  for (slong j = 0; j < f->num; ++j) {
    Entier premier;
    fmpz_set(premier.get(), f->p + j);
    r[premier.decimal()] = f->exp[j];
  }
  fmpz_factor_clear(f);
  return r;
}

// Products of two primes of about 60 bits, which FLINT factors by its
// quadratic sieve, on several threads at once: each thread's answer is the
// one FLINT gives alone (the sieve's scratch file is the same for every
// thread, so two sieving at once corrupt each other).
TEST(Factorisation, SurPlusieursFilsALaFois) {
  constexpr int fils = 8;
  std::vector<Entier> valeurs;
  for (int j = 0; j < fils; ++j) {
    Entier a, b;
    fmpz_set_ui(a.get(), (std::uint64_t{1} << 59) + 1000003 * static_cast<std::uint64_t>(j));
    fmpz_nextprime(a.get(), a.get(), 1);
    fmpz_set_ui(b.get(), (std::uint64_t{1} << 60) + 7000001 * static_cast<std::uint64_t>(j));
    fmpz_nextprime(b.get(), b.get(), 1);
    Entier v;
    fmpz_mul(v.get(), a.get(), b.get());
    valeurs.push_back(v);
  }
  std::vector<std::map<std::string, ulong>> attendus, obtenus(fils);
  for (const Entier& v : valeurs) attendus.push_back(par_flint(v));
  std::vector<std::thread> t;
  for (int j = 0; j < fils; ++j)
    t.emplace_back([&, j] {
      Factoriseur fact;
      Factorisation f;
      for (int tour = 0; tour < 3; ++tour)
        if (fact.factoriser(valeurs[j], f)) obtenus[j] = en_table(f);
      flint_cleanup();  // the thread's FLINT caches, which its end would leave
    });
  for (std::thread& u : t) u.join();
  for (int j = 0; j < fils; ++j) EXPECT_EQ(obtenus[j], attendus[j]) << valeurs[j].decimal();
}

TEST(Factorisation, LesPremiersConnusSuiventLeursChangements) {
  struct Pas {
    std::vector<std::uint64_t> connus;  // the known primes after this step
    bool vider;                          // emptied and refilled, or cut down and extended
    std::string valeur;
  };
  const std::uint64_t grand = 2147483647;  // 2^31 − 1
  const Pas pas[] = {
      {{2, 3, 5}, true, "360"},
      {{2, 7, 5}, true, "980"},  // the same slots, other primes
      {{2, 7}, false, "5488"},
      {{2, 7, 11, 13}, false, "2002"},
      {{grand, 3}, true, "96636764115"},
      {{grand, 3, 1000003}, false, "19327410805058469"},
      {{grand, 3, 1000003}, false, "4611686014132420609"},
      {{17}, true, "4913"},
      {{17, 2}, false, "4294967296"},
  };
  Factoriseur facteurs;
  Factorisation connus, f;
  for (const Pas& etape : pas) {
    if (etape.vider) {
      connus.vider();
    } else {
      std::size_t gardes = 0;
      while (gardes < connus.nombre && gardes < etape.connus.size() &&
             fmpz_get_ui(connus.premiers[gardes].get()) == etape.connus[gardes])
        ++gardes;
      connus.garder(gardes);
    }
    for (std::size_t j = connus.nombre; j < etape.connus.size(); ++j) connus.ajouter(etape.connus[j], 1);
    const Entier v = Entier::depuis_chiffres(etape.valeur);
    ASSERT_TRUE(facteurs.factoriser_par(v, connus, f));
    EXPECT_EQ(en_table(f), par_flint(v)) << etape.valeur;
  }
}

// v = q·x/g from q's primes and x's, sieved: below 2^32 the sieve leaves one
// prime at most; past it, a product of two or three primes above 2^16 or a
// square, and v past a word, with q's primes shared or not with x, one of
// them past 2^62.
TEST(Factorisation, ParLeCribleAuDelaDe2Puissance32) {
  struct Cas {
    const char* q;
    std::uint64_t x;
    const char* g;
  };
  const Cas cas[] = {
      {"168", 4295229443, "1"},                                         // 65537·65539
      {"6", 3000018000027, "3"},                                        // 3·1000003²
      {"10", 281522223382549, "1"},                                     // 65537·65539·65543
      {"9903520309671356176470638594", 4294980178901882, "4294967294"},  // 2·(2^61 − 1)·(2^31 − 1), 2·(2^31 − 1)·1000003
      {"3094850098213450687247810555", 27487790694775, "5"},            // (2^89 − 1)·5, 5²·(2^40 + 15)
      {"6", 10000000000037, "1"},                                       // a prime
      {"786606", 54067473488823549, "393303"},                          // 2·3·131101, 3·131101²·1048583
  };
  Factoriseur facteurs;
  Crible crible;
  for (const Cas& c : cas) {
    const Entier q = Entier::depuis_chiffres(c.q), g = Entier::depuis_chiffres(c.g);
    Entier v;
    fmpz_mul_ui(v.get(), q.get(), c.x);
    fmpz_divexact(v.get(), v.get(), g.get());
    Factorisation connus, f;
    ASSERT_TRUE(facteurs.factoriser(q, connus, true));
    // A short block, sieved to 2^16; a long one, to √x or 2^23.
    for (const std::uint64_t longueur : {std::uint64_t{100}, Crible::bloc}) {
      crible.cribler(c.x - longueur + 1, c.x);
      facteurs.factoriser_par(v, connus, c.x, crible, f);
      EXPECT_EQ(en_table(f), par_flint(v)) << c.q << " " << c.x << " in a block of " << longueur;
    }
  }
}

// Each test of a child process under a $TMPDIR of its own, put back after.
class FactorisationIsolee : public ::testing::Test {
 public:
  void SetUp() override {
    if (const char* t = getenv("TMPDIR")) ancien_ = t;
    std::string modele = std::filesystem::temp_directory_path() / "factorisation-XXXXXX";
    ASSERT_NE(mkdtemp(modele.data()), nullptr);
    tmp_ = modele;
    setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    if (ancien_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", ancien_.c_str(), 1);
    std::filesystem::remove_all(tmp_);
  }
  // Whether FLINT's sieve has its scratch file somewhere under $TMPDIR.
  bool fichier_du_crible() const {
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp_))
      if (e.path().filename().string().ends_with("siqs.dat")) return true;
    return false;
  }
  bool tmp_vide() const { return std::filesystem::is_empty(tmp_); }
  // Moves into a directory that is then removed, which no user, root
  // included, can write to; gives back the one it left.
  std::filesystem::path dans_un_repertoire_disparu() const {
    const std::filesystem::path ici = std::filesystem::current_path();
    const std::filesystem::path ailleurs = tmp_ + "-courant";
    EXPECT_TRUE(std::filesystem::create_directory(ailleurs));
    EXPECT_EQ(chdir(ailleurs.c_str()), 0);
    std::filesystem::remove(ailleurs);
    return ici;
  }
  // This process's children, living or not yet reaped.
  static std::string enfants() {
    std::string tous;
    for (const auto& t : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream in(t.path() / "children");
      tous.append(std::istreambuf_iterator<char>(in), {});
    }
    return tous;
  }

  std::string tmp_, ancien_;
};

struct Toujours : Patience {
  bool patienter() override { return true; }
};

TEST_F(FactorisationIsolee, DonneLesFacteursDeFlint) {
  // 2^5·3·1000003·(2^40 + 15)²·(2^100 + 277): past trial division, a cofactor
  // of 207 bits, over the size factored on the caller's thread.
  const Entier v = Entier::depuis_chiffres("147120013285855245956557822549642967124005557851970602244807584");
  Toujours patience;
  Factoriseur facteurs(&patience);
  Factorisation f;
  ASSERT_TRUE(facteurs.factoriser(v, f, true));
  EXPECT_EQ(en_table(f), par_flint(v));
  EXPECT_TRUE(tmp_vide());
  EXPECT_EQ(enfants(), "");
}

// FLINT's sieve crashed on a current directory it cannot write (here one
// removed, which no user, root included, can write): the factors are FLINT's
// all the same, with or without a patience, and nothing is left under $TMPDIR.
TEST_F(FactorisationIsolee, DansUnRepertoireCourantQuOnNePeutEcrire) {
  // (2^50 + 55)(2^51 + 21), 101 bits: factored on the caller's thread, by the sieve.
  const Entier v = Entier::depuis_chiffres("2535301200456606295881202795651");
  const auto attendu = par_flint(v);
  const std::filesystem::path ici = dans_un_repertoire_disparu();
  Toujours patience;
  Factoriseur sans_patience, avec_patience(&patience);
  Factorisation f, g;
  const bool ok_sans = sans_patience.factoriser(v, f), ok_avec = avec_patience.factoriser(v, g);
  std::filesystem::current_path(ici);
  ASSERT_TRUE(ok_sans);
  ASSERT_TRUE(ok_avec);
  EXPECT_EQ(en_table(f), attendu);
  EXPECT_EQ(en_table(g), attendu);
  EXPECT_TRUE(tmp_vide());
  EXPECT_EQ(enfants(), "");
}

// An unusable $TMPDIR and a current directory that cannot be written: the
// child's directory goes to /tmp (or /var/tmp, /dev/shm) instead, where the
// factorisation failed and the search tried its range without end.
TEST_F(FactorisationIsolee, HorsDUnTmpdirInutilisable) {
  const Entier v = Entier::depuis_chiffres("147120013285855245956557822549642967124005557851970602244807584");
  const auto attendu = par_flint(v);
  setenv("TMPDIR", (tmp_ + "/absent").c_str(), 1);
  const std::filesystem::path ici = dans_un_repertoire_disparu();
  Toujours patience;
  Factoriseur facteurs(&patience);
  Factorisation f;
  const bool ok = facteurs.factoriser(v, f, true);
  std::filesystem::current_path(ici);
  ASSERT_TRUE(ok);
  EXPECT_EQ(en_table(f), attendu);
  EXPECT_EQ(enfants(), "");
}

TEST_F(FactorisationIsolee, AbandonneeNeLaisseNiProcessusNiFichier) {
  // (2^89 − 1)(2^107 − 1): seconds of FLINT's sieve, given up as soon as the
  // sieve's scratch file shows.
  struct JusquauFichier : Patience {
    const FactorisationIsolee& t;
    explicit JusquauFichier(const FactorisationIsolee& test) : t(test) {}
    bool patienter() override { return !t.fichier_du_crible(); }
  } patience(*this);
  const Entier v = Entier::depuis_chiffres("100433627766186892221372630609062766858404681029709092356097");
  Factoriseur facteurs(&patience);
  Factorisation f;
  ASSERT_FALSE(facteurs.factoriser(v, f, true)) << "ended before its sieve wrote its file";
  EXPECT_TRUE(facteurs.abandonnee());
  EXPECT_EQ(enfants(), "");
  EXPECT_TRUE(tmp_vide());
}

}  // namespace

}  // namespace egyptiens
