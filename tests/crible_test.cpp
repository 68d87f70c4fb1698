// The sieve of small primes, their exponents and what they leave, against
// FLINT's factoring, value by value, on blocks at the start, around 2^32,
// where the primes below 2^16 stop covering every value, short and long
// past it, around 2^46, where those below 2^23 stop, and up to 2^62; then a
// branch of order 9 whose values pass 2^32, listed with the sieve and without.
#include <gtest/gtest.h>

#include <flint/ulong_extras.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "deux_termes/crible.hpp"
#include "parcours/parcours.hpp"
#include "parcours/sonde.hpp"

namespace egyptiens {

namespace {

TEST(Crible, LesPetitsPremiersDeChaqueValeur) {
  struct Bloc {
    std::uint64_t bas, haut;
    bool long_;  // sieved on past 2^16
    std::uint64_t plancher = ~std::uint64_t{0};  // where the walk's blocks below it may go down to
  };
  constexpr std::uint64_t a_2_32 = std::uint64_t{1} << 32;
  // p² for a prime p past 2^22: the primes a long block needs change there.
  const std::uint64_t p = n_nextprime(1 << 22, 1), p2 = p * p;
  const std::uint64_t t = 21300113901612;  // in the middle of a level of order 9
  const Bloc blocs[] = {
      {1, 1, false},
      {1, 4096, false},
      {2, 2, false},
      {720720 - 100, 720720, false},
      {999900, 1000000, false},
      {a_2_32 - Crible::bloc, a_2_32 - 1, false},
      {4294901760, 4294901761, false},
      // Past 2^32: a short block leaves products of primes above 2^16; a
      // long one is sieved up to √haut, or to 2^23 past 2^46.
      {a_2_32, a_2_32 + Crible::bloc_long - 2, false},
      {a_2_32, a_2_32 + Crible::bloc_long - 1, true},
      {10650056000000, 10650056000000 + Crible::bloc - 1, true},
      // Blocks below the last one, as the walk takes them, whose residues
      // follow from its: next to it, one below (a step of 2), then around
      // p², where p is needed, then not, then again.
      {10650056000000 - Crible::bloc, 10650056000000 - 1, true},
      {10650056000000 - 2 * Crible::bloc - 1, 10650056000000 - Crible::bloc - 2, true},
      {p2, p2 + Crible::bloc - 1, true},
      {p2 - 1100, p2 - 1100 + Crible::bloc_long - 1, true},
      {p2 - 1200, p2 - 1200 + Crible::bloc - 1, true},
      {(std::uint64_t{1} << 46) - Crible::bloc, (std::uint64_t{1} << 46) - 1, true},
      // The walk's blocks from the top of a level down to its bottom, the
      // primes past 2^16 stepped once for several: in turn, one a step of 2
      // below the last, one past the pass, one cut short by the bottom.
      {t - Crible::bloc + 1, t, true, t - 10 * Crible::bloc},
      {t - 2 * Crible::bloc + 1, t - Crible::bloc, true, t - 10 * Crible::bloc},
      {t - 3 * Crible::bloc, t - 2 * Crible::bloc - 1, true, t - 10 * Crible::bloc},
      {t - 9 * Crible::bloc + 1, t - 8 * Crible::bloc, true, t - 10 * Crible::bloc},
      {t - 10 * Crible::bloc, t - 9 * Crible::bloc - 1000, true, t - 10 * Crible::bloc},
      {(std::uint64_t{1} << 46), (std::uint64_t{1} << 46) + Crible::bloc - 1, true},
      {(std::uint64_t{1} << 62) - 1000, (std::uint64_t{1} << 62) - 1, false},
      {(std::uint64_t{1} << 62) - Crible::bloc, (std::uint64_t{1} << 62) - 1, true}};
  Crible crible;
  for (const auto& [bas, haut, long_, plancher] : blocs) {
    crible.cribler(bas, haut, plancher);
    // Every prime below the bound is sieved: the first prime past √haut, or
    // where the primes sieved stop, 2^16 or 2^23.
    const std::uint64_t borne = crible.borne();
    const std::uint64_t fin = long_ ? Crible::premiers_jusqua : std::uint64_t{1} << 16;
    const auto carre = [](std::uint64_t v) { return v * v; };
    const auto precedent = [](std::uint64_t v) {
      while (!n_is_prime(--v)) {}
      return v;
    };
    if (haut >= carre(fin))
      EXPECT_EQ(borne, fin) << bas;
    else
      EXPECT_TRUE(borne == fin || (n_is_prime(borne) && carre(borne) > haut &&
                                   (borne == 2 || carre(precedent(borne)) <= haut)))
          << bas << ": " << borne;
    for (std::uint64_t x = bas; x <= haut; ++x) {
      ASSERT_TRUE(crible.couvre(x));
      n_factor_t f;
      n_factor_init(&f);
      n_factor(&f, x, 1);
      std::vector<std::pair<std::uint64_t, unsigned>> attendus;
      std::uint64_t reste = x;
      for (slong j = 0; j < f.num; ++j) {
        if (f.p[j] >= borne) continue;
        attendus.emplace_back(f.p[j], f.exp[j]);
        for (int e = 0; e < f.exp[j]; ++e) reste /= f.p[j];
      }
      std::sort(attendus.begin(), attendus.end());
      unsigned nombre;
      const std::uint32_t* premiers = crible.premiers(x, nombre);
      const std::uint8_t* exposants = crible.exposants(x);
      std::vector<std::pair<std::uint64_t, unsigned>> obtenus;
      for (unsigned j = 0; j < nombre; ++j) obtenus.emplace_back(premiers[j], exposants[j]);
      ASSERT_EQ(obtenus, attendus) << x << " in [" << bas << ", " << haut << "]";
      EXPECT_EQ(crible.reste(x), reste) << x;
      if (reste < borne * borne) {
        EXPECT_TRUE(reste == 1 || n_is_prime(reste)) << x;
      }
    }
    EXPECT_FALSE(crible.couvre(haut + 1));
    EXPECT_FALSE(crible.couvre(bas - 1));
  }
}

// Every expansion, one line each.
class Liste final : public Destinataire {
 public:
  bool recevoir(const std::vector<Entier>& x, bool) override {
    for (std::size_t l = 1; l < x.size(); ++l) lignes += x[l].decimal() + (l + 1 < x.size() ? " " : "\n");
    return true;
  }
  std::uint64_t en_bloc() override { return 0; }
  bool recevoir_compte(std::uint64_t, const std::vector<Entier>&, bool, const Entier&, const Entier&) override {
    return false;
  }
  Suite controle() override { return Suite::continuer; }
  std::string lignes;
};

// Under 2, 3, 7, 43, 1807, 3263443 of 1/1 in order 9, the level above the
// two-term solver runs from 1.06·10^13 up, where the sieve leaves products
// of large primes and the denominators pass two words: windows of that level
// at its bottom (wide two-term ranges), in its middle and at its top (narrow
// ones), listed with the sieve and without, one value at a time and whole.
TEST(Crible, LaRechercheAuDelaDe2Puissance32) {
  Donnees d;
  d.P = 1;
  d.Q = 1;
  d.n = 9;
  const std::size_t n = 9;
  const Depart u = sous_prefixe(d, n, {2, 3, 7, 43, 1807, 3263443});
  ASSERT_EQ(u.p, 1);
  const Entier M = u.q;  // 10650056950806: the level runs over (M, 3M]
  const Entier centieme = quotient(M, Entier(100)), moitie = quotient(M, Entier(2)), trois_M = Entier(3) * M;
  const Entier fenetres[][2] = {{M + centieme, M + centieme + Entier(200)},
                                {M + moitie, M + moitie + Entier(40)},
                                {trois_M - Entier(3000), trois_M}};
  for (const auto& [bas, haut] : fenetres) {
    std::string attendu;
    for (const Reglage r : {Reglage{.crible = false}, Reglage{}}) {
      Depart v = u;
      v.bas = bas;
      v.haut = haut;
      Parcours parcours(d, n, 1, r, passes_par_controle);
      Liste liste;
      std::vector<Depart> rien;
      ASSERT_EQ(parcours.parcourir(v, liste, rien), Parcours::Fin::epuisee);
      if (!r.crible) {
        attendu = liste.lignes;
        EXPECT_NE(attendu, "") << bas.decimal();
      } else {
        EXPECT_EQ(liste.lignes, attendu) << bas.decimal();
      }
    }
  }
}

}  // namespace

}  // namespace egyptiens
