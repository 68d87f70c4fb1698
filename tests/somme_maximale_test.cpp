// The largest sum compared with P/Q through its bracket against a plain exact
// sum, on random terms from a fixed seed: P/Q drawn near the sum (equal, one
// tiny step above or below), far from it, and denominators past 2^64.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "arithmetique/rationnel.hpp"
#include "ordres/somme_maximale.hpp"

namespace egyptiens {

namespace {

constexpr std::uint64_t graine = 20261218;

struct Tirage {
  std::mt19937_64 gen{graine};
  long entre(long a, long b) { return std::uniform_int_distribution<long>(a, b)(gen); }
  Entier puissance_de_deux(long bits) {
    Entier v;
    fmpz_one_2exp(v.get(), static_cast<ulong>(bits));
    return v;
  }
};

// The exact sums of 1 to n terms, in lowest terms.
std::vector<Rationnel> sommes_exactes(const Entier& m, unsigned T, std::size_t n) {
  std::vector<Rationnel> s(n + 1);
  Entier d = m;
  for (std::size_t j = 1; j <= n; ++j, d += T) {
    s[j] = s[j - 1];
    s[j].ajouter_inverse(d);
  }
  return s;
}

// A target near or far from the sum s: equal, s ± 1/(q·k) for a k of up to
// 300 bits, or a few whole numbers and simple fractions.
Rationnel cible(Tirage& t, const Rationnel& s) {
  const Entier &p = s.numerateur(), &q = s.denominateur();
  const long genre = t.entre(0, 5);
  if (genre == 0) return s;
  if (genre <= 3) {
    const Entier k = t.puissance_de_deux(t.entre(0, 300)) + Entier(t.entre(0, 3));
    return Rationnel(p * k + Entier(genre == 1 ? -1 : 1), q * k);
  }
  if (genre == 4) return Rationnel(Entier(t.entre(1, 40)), Entier(1));
  return Rationnel(Entier(t.entre(1, 1000)), Entier(t.entre(1, 1000)));
}

Entier minimum(Tirage& t) {
  switch (t.entre(0, 4)) {
    case 0: return Entier(1);
    case 1: return Entier(t.entre(1, 1000));
    case 2: return t.puissance_de_deux(62) - Entier(t.entre(0, 20));
    case 3: return t.puissance_de_deux(64) + Entier(t.entre(-20, 20));
    default: return t.puissance_de_deux(t.entre(65, 200)) + Entier(t.entre(0, 20));
  }
}

TEST(SommeMaximale, CommeLaComparaisonExacte) {
  Tirage t;
  for (int cas = 0; cas < 3000; ++cas) {
    const Entier m = minimum(t);
    const unsigned T = static_cast<unsigned>(t.entre(0, 2));
    const std::size_t n = static_cast<std::size_t>(t.entre(1, 40));
    const auto sommes = sommes_exactes(m, T, n);
    const Rationnel c = cible(t, sommes[static_cast<std::size_t>(t.entre(1, static_cast<long>(n)))]);
    // A coarse bracket now and then, so that the exact fallback runs often.
    const Entier termes_au_plus = t.entre(0, 3) == 0 ? Entier(1) : Entier(static_cast<slong>(n));
    SommeMaximale somme(m, T, c.denominateur(), termes_au_plus);
    // Increasing orders carry the bracket; a smaller one starts afresh.
    std::vector<std::size_t> ordres;
    for (std::size_t j = 1; j <= n; j += static_cast<std::size_t>(t.entre(1, 5))) ordres.push_back(j);
    ordres.push_back(static_cast<std::size_t>(t.entre(1, static_cast<long>(n))));
    for (const std::size_t j : ordres)
      ASSERT_EQ(somme.comparer(c.numerateur(), c.denominateur(), j), c <=> sommes[j])
          << "case " << cas << " (seed " << graine << "), m = " << m.decimal() << ", T = " << T << ", n = " << j;

    // No order skipped may reach P/Q, and the first one that does is not passed.
    const std::size_t debut = static_cast<std::size_t>(t.entre(1, static_cast<long>(n)));
    const std::size_t premier = somme.premier_ordre_atteignant(c.numerateur(), c.denominateur(), debut, n);
    ASSERT_GE(premier, debut);
    ASSERT_LE(premier, n);
    for (std::size_t j = debut; j < premier; ++j) ASSERT_LT(sommes[j], c) << "case " << cas << ", order " << j;
  }
}

// The orders a bracket of 64 fraction bits settles without the exact sum,
// next to the exact case, which it never settles.
TEST(SommeMaximale, PremierOrdreDuType2) {
  const auto sommes = sommes_exactes(Entier(1), 1, 200);
  for (const std::size_t n : {2, 3, 50, 200}) {
    SommeMaximale somme(Entier(1), 1, sommes[n].denominateur(), Entier(200));
    EXPECT_EQ(somme.premier_ordre_atteignant(sommes[n].numerateur(), sommes[n].denominateur(), 2, 1000), n);
    EXPECT_EQ(somme.comparer(sommes[n].numerateur(), sommes[n].denominateur(), n), std::strong_ordering::equal);
  }
  SommeMaximale somme(Entier(1), 1, Entier(1), Entier(1000));
  EXPECT_EQ(somme.premier_ordre_atteignant(Entier(4), Entier(1), 2, 1000), 31u);  // H_30 < 4 <= H_31
  EXPECT_EQ(somme.premier_ordre_atteignant(Entier(40), Entier(1), 2, 1000), 1000u);
}

// Orders past adding all their terms: the bounds agree with the exact
// comparison wherever they decide, on orders up to 2^19 where it can still
// be made, and decide every target farther than 10^-8 of the sum from it.
TEST(SommeMaximale, EncadreeCommeLaComparaisonExacte) {
  Tirage t;
  for (int cas = 0; cas < 100; ++cas) {
    const Entier m = minimum(t);
    const unsigned T = static_cast<unsigned>(t.entre(1, 2));
    const std::size_t n = static_cast<std::size_t>(t.entre(1 << 16, 1 << 19));
    // The sum to some 19 digits, and targets at relative distances down to
    // 10^-12 of it, on both sides.
    long double s = 0;
    const long double m_approche = fmpz_get_d(m.get());
    for (std::size_t j = n; j-- > 0;) s += 1.0L / (m_approche + static_cast<long double>(j) * T);
    const long double ecart = std::pow(10.0L, -static_cast<int>(t.entre(1, 12))) * (t.entre(0, 1) ? 1 : -1);
    // P/2^k, P of 53 bits at most: a double holds it exactly.
    const int k = 52 - std::ilogb(s);
    Entier P, Q;
    fmpz_set_d(P.get(), static_cast<double>(std::round(std::ldexp(s * (1 + ecart), k))));
    fmpz_one_2exp(Q.get(), static_cast<ulong>(k));
    Entier ordre;
    fmpz_set_ui(ordre.get(), n);
    SommeMaximale somme(m, T, Q, ordre);
    const auto borne = somme.encadrer(P, Q, ordre);
    const auto exacte = somme.comparer(P, Q, n);
    const std::string quel = "case " + std::to_string(cas) + " (seed " + std::to_string(graine) +
                             "), m = " + m.decimal() + ", T = " + std::to_string(T) + ", n = " + std::to_string(n);
    if (borne) {
      EXPECT_EQ(*borne, exacte) << quel;
    } else {
      EXPECT_LT(std::fabs(ecart), 1e-8L) << quel << ": undecided";
    }
  }
}

// On 10^20 − 1 distinct terms from 1, whose sum is 46.628917524782...: two
// targets 10^-8 apart around it, and at once.
TEST(SommeMaximale, EncadreeAuDelaDesMots) {
  const Entier n = Entier::depuis_chiffres("99999999999999999999"), Q = Entier::depuis_chiffres("100000000");
  SommeMaximale somme(Entier(1), 1, Q, n);
  EXPECT_EQ(somme.encadrer(Entier(4662891752), Q, n), std::strong_ordering::less);
  EXPECT_EQ(somme.encadrer(Entier(4662891753), Q, n), std::strong_ordering::greater);
  // Odd terms from 1: H(2n) − H(n)/2, about ln(n)/2 + ln 2 + γ/2 = 24.0076.
  SommeMaximale impairs(Entier(1), 2, Entier(100), n);
  EXPECT_EQ(impairs.encadrer(Entier(2400), Entier(100), n), std::strong_ordering::less);
  EXPECT_EQ(impairs.encadrer(Entier(2401), Entier(100), n), std::strong_ordering::greater);
}

}  // namespace

}  // namespace egyptiens
