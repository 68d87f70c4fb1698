// The pairs of a two-term problem counted, against a brute listing of every a
// of the window: the number, the first and the last pair, on every branch of
// the solver, over a sweep of small problems and a table of the windows that
// sit on the edges of the closed form (p = 1).
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "deux_termes/deux_termes.hpp"
#include "deux_termes/factorisation.hpp"

namespace egyptiens {

namespace {

__extension__ typedef __int128 i128;
using Paires = std::vector<std::pair<long, long>>;

struct Probleme {
  long p, q, Min, Max;
  unsigned type;     // 1 or 2
  unsigned parite;   // 0 any, 1 odd, 2 even
  long M;       // 0: none
};

unsigned ecart(const Probleme& c) { return c.type == 1 ? 0 : c.parite == 0 ? 1 : 2; }
unsigned pas(const Probleme& c) { return c.parite == 0 ? 1 : 2; }

// Every a of the window in turn, from Max down.
Paires brute(const Probleme& c) {
  Paires r;
  for (long a = c.Max; a >= c.Min; a -= pas(c)) {
    const i128 t = static_cast<i128>(c.p) * a - c.q;
    if (t <= 0 || static_cast<i128>(c.q) * a % t != 0) continue;
    const long b = static_cast<long>(static_cast<i128>(c.q) * a / t);
    if ((c.parite == 1 && b % 2 == 0) || (c.parite == 2 && b % 2 == 1)) continue;
    if (c.M != 0 && b > c.M) continue;
    if (b < a + ecart(c)) continue;
    r.emplace_back(a, b);
  }
  return r;
}

class Liste final : public Receveur {
 public:
  Liste(const Entier& a, const Entier& b) : a_(a), b_(b) {}
  bool recevoir() override {
    paires.emplace_back(fmpz_get_si(a_.get()), fmpz_get_si(b_.get()));
    return true;
  }
  Paires paires;

 private:
  const Entier &a_, &b_;
};

std::string nom(const Probleme& c) {
  return std::to_string(c.p) + "/" + std::to_string(c.q) + " a in [" + std::to_string(c.Min) + ", " +
         std::to_string(c.Max) + "] Type " + std::to_string(c.type) + " parity " + std::to_string(c.parite) +
         " M " + std::to_string(c.M);
}

// The problem on each branch of the solver: counted, then listed.
void verifier(const Probleme& c) {
  const Paires attendu = brute(c);
  Donnees d;
  d.T = ecart(c);
  d.Parite = c.parite;
  d.M = Entier(c.M);
  const Entier p(c.p), q(c.q), Min(c.Min), Max(c.Max);
  const Reglage reglages[] = {Reglage{},
                              Reglage{.strategie = Strategie::essais},
                              Reglage{.strategie = Strategie::diviseurs},
                              Reglage{.strategie = Strategie::rencontre},
                              Reglage{.grands = true},
                              Reglage{.strategie = Strategie::diviseurs, .grands = true},
                              Reglage{.elagage = false}};
  Factoriseur facteurs;
  Factorisation f;
  ASSERT_TRUE(facteurs.factoriser(q, f));
  for (std::size_t r = 0; r < std::size(reglages); ++r) {
    DeuxTermes solveur(reglages[r]);
    const Factorisation* ff = solveur.poser(p, q, Min, Max, d, pas(c)) ? &f : nullptr;
    Entier a, b, a_fin, b_fin;
    Liste liste(a, b);
    std::uint64_t nombre = 0;
    ASSERT_TRUE(solveur.compter(ff, nombre, a, b, a_fin, b_fin, liste));
    ASSERT_EQ(nombre, attendu.size()) << nom(c) << ", setting " << r;
    EXPECT_TRUE(liste.paires.empty());
    if (nombre > 0) {
      EXPECT_EQ(std::make_pair(fmpz_get_si(a.get()), fmpz_get_si(b.get())), attendu.front()) << nom(c) << ", " << r;
      EXPECT_EQ(std::make_pair(fmpz_get_si(a_fin.get()), fmpz_get_si(b_fin.get())), attendu.back())
          << nom(c) << ", setting " << r;
    }
    ASSERT_TRUE(solveur.resoudre(ff, a, b, liste));
    ASSERT_EQ(liste.paires, attendu) << nom(c) << ", setting " << r;
  }
}

// The window of a for p/q, in lowest terms, as the search gives it, a of the parity.
Probleme fenetre(long p, long q, unsigned type, unsigned parite, long M) {
  Probleme c{p, q, q / p + 1, 2 * q / p, type, parite, M};
  if ((parite == 1 && c.Min % 2 == 0) || (parite == 2 && c.Min % 2 == 1)) ++c.Min;
  if ((parite == 1 && c.Max % 2 == 0) || (parite == 2 && c.Max % 2 == 1)) --c.Max;
  return c;
}

TEST(DeuxTermes, CompteCommeLaListeSurLesPetitsProblemes) {
  for (long q = 1; q <= 72; ++q)
    for (long p = 1; p <= 5; ++p)
      for (unsigned type = 1; p <= q && std::gcd(p, q) == 1 && type <= 2; ++type)
        for (unsigned parite = 0; parite <= 2; ++parite) {
          Probleme c = fenetre(p, q, type, parite, 0);
          if (c.Max < c.Min) continue;
          const long b_haut = q * (q + 1) / p + 2;  // past every b
          for (const long M : {0L, b_haut, b_haut / 3, 2 * q / p + 1}) {
            c.M = M;
            // The whole window, then cut at either end.
            for (const auto& [bas, haut] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
              Probleme coupe = c;
              coupe.Min += bas * pas(c);
              coupe.Max -= haut * pas(c);
              if (coupe.Max >= coupe.Min) verifier(coupe);
            }
          }
        }
}

// Moduli p from 28 to 55 bits, prime to q's many small primes: the word
// arithmetic modulo p that meets in the middle, on every branch.
TEST(DeuxTermes, GrandsModules) {
  const long qs[] = {217945728000L, 48669628170240000L, 499301625102336000L};
  for (const long q : qs)
    for (const long rapport : {1000L, 7L, 3L}) {
      long p = q / rapport + 1;
      while (std::gcd(p, q) != 1) ++p;
      for (unsigned type = 1; type <= 2; ++type)
        for (unsigned parite = 0; parite <= 2; ++parite) {
          const Probleme c = fenetre(p, q, type, parite, 0);
          if (c.Max >= c.Min) verifier(c);
        }
    }
}

// The pairs received, in decimal; with `arreter`, the solver is stopped at
// every question.
class Texte final : public Receveur {
 public:
  Texte(const Entier& a, const Entier& b, std::vector<std::string>& r, bool arreter = false)
      : a_(a), b_(b), r_(r), arreter_(arreter) {}
  bool recevoir() override {
    r_.push_back(a_.decimal() + " " + b_.decimal());
    return true;
  }
  bool continuer() override { return !arreter_; }

 private:
  const Entier &a_, &b_;
  std::vector<std::string>& r_;
  const bool arreter_;
};

// What one setting of the solver gives for a problem: the count with its
// first and last pair, then the listing, in decimal.
// The remainder p'/q' above the level whose value x leaves p/q, with what
// (p'x − q')/(q'x) was divided by: the solver is told of it as the walk tells
// it (g = 0: not at all).
struct Dessus {
  const Factorisation* f = nullptr;
  std::uint64_t p = 0, g = 0;
};

std::vector<std::string> solutions(const Entier& p, const Entier& q, const Entier& Min, const Entier& Max,
                                   const Donnees& d, unsigned z, const Factorisation& f, Reglage reglage,
                                   std::size_t par_morceau = 0, Dessus dessus = {}) {
  DeuxTermes solveur(reglage, essais_par_question, par_morceau);
  if (dessus.f != nullptr) solveur.preparer_niveau(*dessus.f, dessus.p);
  const Factorisation* ff = solveur.poser(p, q, Min, Max, d, z, dessus.g) ? &f : nullptr;
  Entier a, b, a_fin, b_fin;
  std::vector<std::string> r;
  Texte texte(a, b, r);
  std::uint64_t nombre = 0;
  EXPECT_TRUE(solveur.compter(ff, nombre, a, b, a_fin, b_fin, texte));
  r.push_back(std::to_string(nombre));
  if (nombre > 0) r.push_back(a.decimal() + " " + b.decimal() + " … " + a_fin.decimal() + " " + b_fin.decimal());
  EXPECT_TRUE(solveur.resoudre(ff, a, b, texte));
  return r;
}

// q up to 2^62 with primes past 2^32, p small or large: the meet in the
// middle, with its bit per residue or its hash table, against the walk of the
// window's divisors (a brute listing of the q/p values of a would take too
// long), with the groups it makes: q_B past 2^32, q_A² past 2^64.
TEST(DeuxTermes, RencontreCommeLesDiviseurs) {
  const long qs[] = {
      91197892455496704L,    // 2^10·3^4·(2^40 + 15)
      128849019135L,         // 3·5·(2^33 + 17)
      4611685975477714963L,  // (2^31 − 1)(2^31 − 19)
      499301625102336000L,   // 2^30·3^12·5^3·7
  };
  // Around the largest p with a bit per residue, 2^20.
  const long ps[] = {17, 65537, 1048573, 1048583, 1000000007};
  Factoriseur facteurs;
  for (const long q : qs) {
    Factorisation f;
    ASSERT_TRUE(facteurs.factoriser(Entier(q), f));
    for (long p : ps) {
      while (std::gcd(p, q) != 1) ++p;
      for (unsigned type = 1; type <= 2; ++type)
        for (unsigned parite = 0; parite <= 2; ++parite)
          for (const long M : {0L, q + 1}) {  // q + 1 cuts the window from below
            const Probleme c = fenetre(p, q, type, parite, M);
            Donnees d;
            d.T = ecart(c);
            d.Parite = c.parite;
            d.M = Entier(c.M);
            const auto reference = solutions(Entier(p), Entier(q), Entier(c.Min), Entier(c.Max), d, pas(c), f,
                                             Reglage{.strategie = Strategie::diviseurs});
            for (const Reglage r : {Reglage{.strategie = Strategie::rencontre}, Reglage{}})
              EXPECT_EQ(solutions(Entier(p), Entier(q), Entier(c.Min), Entier(c.Max), d, pas(c), f, r), reference)
                  << nom(c);
          }
    }
  }
}

// The listing stopped at every question, a question every `questions`
// values, and posed again from where it stopped, as the walk does when it
// cuts a unit: the pairs, in decimal.
std::vector<std::string> par_morceaux(const Entier& p, const Entier& q, const Entier& Min, const Entier& Max,
                                      const Donnees& d, unsigned z, const Factorisation& f, std::uint64_t questions,
                                      Reglage reglage = {}, std::size_t par_morceau = 0) {
  std::vector<std::string> r;
  Entier haut = Max, a, b;
  Texte arrets(a, b, r, true);
  for (int morceaux = 0; morceaux < 1000000; ++morceaux) {
    DeuxTermes solveur(reglage, questions, par_morceau);
    const Factorisation* ff = solveur.poser(p, q, Min, haut, d, z) ? &f : nullptr;
    if (solveur.resoudre(ff, a, b, arrets)) return r;
    EXPECT_LE(solveur.reprise(), haut);
    haut = solveur.reprise();
  }
  ADD_FAILURE() << "no end after a million pieces";
  return r;
}

// Past 2^62, where the deep branches of order 9 leave their remainders: the
// divisors of a window on two words, walked or met in the middle, and the
// trial of a range on two words, against the walk of the divisors on fmpz
// (tested against the brute listing above).
// p/q = 1/Q − 1/x with Q = 3263442·3263443, the remainder under 2, 3, 7, 43,
// 1807, 3263443, for x near Q (wide windows, tens of thousands of pairs),
// x = 2Q + 1, and x near 3Q, where the range is short and is tried.
TEST(DeuxTermes, GrandsSurDeuxMots) {
  Factoriseur facteurs;
  // Every setting against the divisors on fmpz, a of the parity in [Min, Max].
  auto comparer = [&](const Entier& p, const Entier& q, Entier Min, Entier Max, const std::string& cas) {
    ASSERT_GT(fmpz_bits(q.get()), 62u) << cas;
    Factorisation f;
    ASSERT_TRUE(facteurs.factoriser(q, f));
    for (unsigned type = 1; type <= 2; ++type)
      for (const unsigned parite : {0u, 2u})  // q is even: no odd b
        for (const bool avec_maximum : {false, true}) {
          Donnees d;
          d.T = type == 1 ? 0 : parite == 0 ? 1 : 2;
          d.Parite = parite;
          Entier bas = Min, haut = Max;
          if (parite == 2 && !bas.est_pair()) bas += 1;
          if (parite == 2 && !haut.est_pair()) haut -= 1;
          if (haut < bas) continue;
          // A maximum that cuts the largest b off.
          if (avec_maximum) d.M = haut * Entier(40);
          const unsigned z = parite == 0 ? 1 : 2;
          const auto reference =
              solutions(p, q, bas, haut, d, z, f, Reglage{.strategie = Strategie::diviseurs, .grands = true});
          for (const Reglage r : {Reglage{.strategie = Strategie::diviseurs},
                                  Reglage{.strategie = Strategie::rencontre}, Reglage{}, Reglage{.grands = true}})
            EXPECT_EQ(solutions(p, q, bas, haut, d, z, f, r), reference)
                << cas << ", Type " << type << ", parity " << parite << ", maximum " << avec_maximum << ", strategy "
                << static_cast<int>(r.strategie) << (r.grands ? " on fmpz" : "");
          // The window on two words in pieces of 3 divisors at most, or of
          // 64 or 1024 where it holds hundreds or thousands of pairs (each
          // piece walks the primes again).
          const Reglage diviseurs{.strategie = Strategie::diviseurs};
          const std::size_t par_morceau = reference.size() < 20 ? 3 : reference.size() < 1000 ? 64 : 1024;
          EXPECT_EQ(solutions(p, q, bas, haut, d, z, f, diviseurs, par_morceau), reference)
              << cas << ", Type " << type << ", parity " << parite << ", maximum " << avec_maximum << ", in pieces";
          // Stopped every 1000 values, then every value: the listing of
          // `reference`, after its count and its first and last pair.
          const std::vector<std::string> liste(reference.begin() + (reference.size() > 1 ? 2 : 1), reference.end());
          for (const std::uint64_t questions : {1000u, 1u}) {
            if (questions == 1000 || quotient(haut - bas, Entier(z)) < Entier(20000)) {
              EXPECT_EQ(par_morceaux(p, q, bas, haut, d, z, f, questions), liste)
                  << cas << ", Type " << type << ", parity " << parite << ", maximum " << avec_maximum
                  << ", a question every " << questions;
            }
          }
          // Stopped after every piece of a window listed in pieces of 64.
          if (liste.size() < 2000) {
            EXPECT_EQ(par_morceaux(p, q, bas, haut, d, z, f, 1000, diviseurs, 64), liste)
                << cas << ", Type " << type << ", parity " << parite << ", maximum " << avec_maximum
                << ", stopped after every piece";
          }
        }
  };
  // The remainders under 2, 3, 7, 43, 1807, 3263443 of order 9: p/q = 1/Q − 1/x
  // with Q = 3263442·3263443, for x near Q (wide windows, tens of thousands
  // of pairs), x = 2Q + 1, and x near 3Q, where the range is short and tried.
  const Entier Q = Entier(3263442) * Entier(3263443);
  for (const long ecart_x : {1806L, 3263442L, 10650056950807L, 21300113899612L}) {
    const Entier x = Q + Entier(ecart_x);
    Entier p, q;
    _fmpq_sub(p.get(), q.get(), un().get(), Q.get(), un().get(), x.get());
    Entier Min = quotient(q, p) + Entier(1);
    if (Min < x) Min = x;
    comparer(p, q, Min, quotient(Entier(2) * q, p), "x = Q + " + std::to_string(ecart_x));
  }
  // q = 2·3·5·…·83 (108 bits): the 5000 lowest values of a, tried, hold
  // hundreds of pairs, p·a − q with squares of q's primes and more than one
  // of them.
  const Entier primoriel = Entier::depuis_chiffres("267064515689275851355624017992790");
  for (const long p : {1L, 89L}) {
    const Entier Min = quotient(primoriel, Entier(p)) + Entier(1);
    comparer(Entier(p), primoriel, Min, Min + Entier(5000), std::to_string(p) + "/(2·3·…·83)");
  }
  // q that no split in two groups of a word each can hold: a prime past
  // 2^62, a prime's square past 2^64, or three primes of 40 to 42 bits, two
  // of which share a group. Their windows, the whole range of a, are walked
  // even when meeting in the middle is asked for.
  const auto premier_apres = [](unsigned bits) {
    Entier r;
    fmpz_one(r.get());
    fmpz_mul_2exp(r.get(), r.get(), bits);
    fmpz_nextprime(r.get(), r.get(), 1);
    return r;
  };
  for (const Entier& q : {Entier(6) * premier_apres(62), Entier(3) * premier_apres(41) * premier_apres(41),
                          premier_apres(40) * premier_apres(41) * premier_apres(42)}) {
    const Entier p(11);
    comparer(p, q, quotient(q, p) + Entier(1), quotient(Entier(2) * q, p), "q = " + q.decimal());
  }
  // Ranges of 5001 values, tried (q² has millions of divisors) and sieved by
  // q's prime powers, around the a of a divisor u of q² made of large primes,
  // squares among them: p is the smallest prime of u + q not in q, so that
  // u ≡ −q (mod p).
  const Entier r1(1000003), r2(2147483647), r3(4294967311);
  const Entier q = Entier(4L * 3 * 5 * 7 * 11 * 13 * 17 * 19 * 23 * 43) * r1 * r2 * r3;
  for (const Entier& u :
       {r1 * r1 * r2, r2 * r2 * Entier(3 * 11 * 13 * 17 * 19), r3 * r3 * Entier(2), r1 * r2 * r3 * Entier(4)}) {
    const Entier somme = u + q;
    fmpz_factor_t premiers;
    fmpz_factor_init(premiers);
    fmpz_factor(premiers, somme.get());
    Entier p(0);
    for (slong j = 0; j < premiers->num && p == 0; ++j)
      if (!fmpz_divisible(q.get(), premiers->p + j))
        fmpz_set(p.get(), premiers->p + j);
    fmpz_factor_clear(premiers);
    ASSERT_NE(p, 0) << u.decimal();
    const Entier a = quotient(somme, p);
    ASSERT_GT(a - Entier(2500), quotient(q, p)) << u.decimal();
    comparer(p, q, a - Entier(2500), a + Entier(2500), "u = " + u.decimal() + ", p = " + p.decimal());
  }
}

// The divisors of the level's remainder filed once and looked up, against
// the walk of the window's divisors, on the problems p/q = p'/q' − 1/x of a
// level: q' smooth (small primes to higher powers, which q then holds to
// other powers when x shares them), p' = 1 or not, x at the bottom of the
// level (p small, q' far past p), in its middle and near its top, q below
// 2^62, between 2^62 and 2^64, and on two words. The walk's hint g as it
// comes, absent, and wrong (a check must catch it), and every setting.
TEST(DeuxTermes, RepertoireCommeLesDiviseurs) {
  struct Cas {
    long p_dessus;
    const char* q_dessus;
  };
  const Cas table[] = {
      {1, "720720"},                  // 2^4·3^2·5·7·11·13: q below 2^62
      {17, "3603600"},                // p' > 1
      {1, "3326400"},                 // 2^6·3^3·5^2·7·11: exponents past those filed
      {1, "2147483647"},              // a prime: q from 2^62 to 2^64
      {1, "10650056950806"},          // 3263442·3263443: two words
      {5, "10650070004574"},          // 3263442·3263447, p' = 5
      {5, "6442450941"},              // 3·(2^31 − 1): q past 2^64
  };
  Factoriseur facteurs;
  for (const Cas& c : table) {
    const Entier p_dessus(c.p_dessus), q_dessus = Entier::depuis_chiffres(c.q_dessus);
    Entier pgcd;
    fmpz_gcd(pgcd.get(), p_dessus.get(), q_dessus.get());
    ASSERT_EQ(pgcd, 1) << c.q_dessus;  // in lowest terms, as the walk's remainders are
    Factorisation f_dessus;
    ASSERT_TRUE(facteurs.factoriser(q_dessus, f_dessus));
    const Entier M = quotient(q_dessus, p_dessus);
    // x from near the bottom of the level (M, 3M] (all of it for small q', where
    // p is 1 to 30), from its middle, and up to its top.
    const Entier bas = q_dessus < Entier(1L << 30) ? M + Entier(1) : M + quotient(M, Entier(1000)) + Entier(1);
    for (const Entier& depart :
         {bas, M + quotient(M, Entier(3)), Entier(2) * M + Entier(7), Entier(3) * M - Entier(40)}) {
      for (long j = 0; j < 30; ++j) {
        const Entier x = depart + Entier(j);
        Entier pn, qn;
        _fmpq_sub(pn.get(), qn.get(), p_dessus.get(), q_dessus.get(), un().get(), x.get());
        if (pn.signe() <= 0) continue;
        const Entier g = quotient(q_dessus * x, qn);
        ASSERT_TRUE(g.est_mot());
        Factorisation f;
        ASSERT_TRUE(facteurs.factoriser(qn, f));
        Entier Min = quotient(qn, pn) + Entier(1);
        if (Min < x) Min = x;
        const Entier Max = quotient(Entier(2) * qn, pn);
        if (Max < Min) continue;
        Donnees d;
        const auto reference = solutions(pn, qn, Min, Max, d, 1, f, Reglage{.strategie = Strategie::diviseurs});
        for (const std::uint64_t indice : {g.mot(), std::uint64_t{0}, g.mot() + 1}) {
          const Dessus dessus{&f_dessus, static_cast<std::uint64_t>(c.p_dessus), indice};
          for (const Reglage r : {Reglage{.strategie = Strategie::repertoire}, Reglage{}})
            EXPECT_EQ(solutions(pn, qn, Min, Max, d, 1, f, r, 0, dessus), reference)
                << c.p_dessus << "/" << c.q_dessus << " − 1/" << x.decimal() << ", hint " << indice << ", strategy "
                << static_cast<int>(r.strategie);
        }
      }
    }
  }
}

// p = 1 and q with many divisors, a power of 2, a prime, odd: the closed form
// holds when the window takes every divisor up to q and the maximum every b;
// one step off at either end or in M, the divisors are walked.
TEST(DeuxTermes, FormeCloseEtSesBords) {
  struct Cas {
    long q;
    unsigned type, parite;
    int coupe_bas, coupe_haut;  // steps cut off the window
    long M;                // −1: the largest b, −2: one below it
  };
  const Cas table[] = {
      {720720, 1, 0, 0, 0, 0},  {720720, 2, 0, 0, 0, 0},  {720720, 1, 2, 0, 0, 0},  {720720, 2, 2, 0, 0, 0},
      {720720, 1, 1, 0, 0, 0},  {720720, 1, 0, 1, 0, 0},  {720720, 1, 0, 0, 1, 0},  {720720, 2, 0, 0, 1, 0},
      {720720, 1, 0, 0, 0, -1}, {720720, 1, 0, 0, 0, -2}, {720720, 2, 2, 0, 0, -1}, {720720, 2, 2, 0, 0, -2},
      {720720, 2, 2, 1, 0, 0},  {1 << 19, 1, 2, 0, 0, 0}, {1 << 19, 2, 2, 0, 0, 0}, {1 << 19, 2, 0, 0, 0, 0},
      {2, 2, 2, 0, 0, 0},       {4, 2, 2, 0, 0, 0},       {999983, 1, 0, 0, 0, 0},  {999983, 2, 0, 0, 0, 0},
      {999983, 2, 2, 0, 0, 0},  {531441, 2, 2, 0, 0, -1}, {531441, 1, 0, 0, 1, 0},  {1, 1, 0, 0, 0, 0},
      {1, 2, 0, 0, 0, 0},       {15015, 2, 2, 0, 0, 0},   {15015, 2, 2, 1, 0, 0},
  };
  for (const Cas& t : table) {
    Probleme c = fenetre(1, t.q, t.type, t.parite, 0);
    c.Min += t.coupe_bas * pas(c);
    c.Max -= t.coupe_haut * pas(c);
    // The largest b of the window's pairs: that of its smallest a.
    const Paires toutes = brute(c);
    if (t.M < 0 && !toutes.empty()) c.M = toutes.back().second + (t.M == -1 ? 0 : -1);
    verifier(c);
  }
}

// Trying a long range on numbers of thousands of digits, each value costs
// about as many word operations as q² has words: the solver asks its
// receiver after a thousand values at most, not after the 2^16 of small
// numbers (on 1/10^100000 in order 2, Ctrl-C waited 90 s for the question).
TEST(DeuxTermes, QuestionsSurDeTresGrandsNombres) {
  Entier q(1);
  for (int j = 0; j < 5000; ++j) q *= Entier(10);
  const Entier p(1), Min = q + Entier(1), Max = q + q;
  Donnees d;
  DeuxTermes solveur(Reglage{.strategie = Strategie::essais});
  ASSERT_FALSE(solveur.poser(p, q, Min, Max, d, 1));
  Entier a, b;
  std::vector<std::string> r;
  Texte arret(a, b, r, true);
  ASSERT_FALSE(solveur.resoudre(nullptr, a, b, arret));
  EXPECT_LE(Max - solveur.reprise(), Entier(1000));
  EXPECT_GT(solveur.reprise(), Min);
}

}  // namespace

}  // namespace egyptiens
