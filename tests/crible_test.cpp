// The sieve of small primes, their exponents and what they leave, against
// FLINT's factoring, value by value, on blocks at the start, around 2^32,
// where the primes sieved stop covering every value, and up to 2^62; then a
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
  const std::pair<std::uint64_t, std::uint64_t> blocs[] = {
      {1, 1},
      {1, 4096},
      {2, 2},
      {720720 - 100, 720720},
      {999900, 1000000},
      {(std::uint64_t{1} << 32) - Crible::bloc, (std::uint64_t{1} << 32) - 1},
      {4294901760, 4294901761},
      // Past 2^32, where what is left may be a product of primes above 2^16.
      {std::uint64_t{1} << 32, (std::uint64_t{1} << 32) + 999},
      {10650056000000, 10650056000000 + Crible::bloc - 1},
      {(std::uint64_t{1} << 62) - 1000, (std::uint64_t{1} << 62) - 1}};
  Crible crible;
  for (const auto& [bas, haut] : blocs) {
    crible.cribler(bas, haut);
    for (std::uint64_t x = bas; x <= haut; ++x) {
      ASSERT_TRUE(crible.couvre(x));
      n_factor_t f;
      n_factor_init(&f);
      n_factor(&f, x, 1);
      std::vector<std::pair<std::uint64_t, unsigned>> attendus;
      std::uint64_t reste = x;
      for (slong j = 0; j < f.num; ++j) {
        if (f.p[j] >= (1u << 16) || f.p[j] * f.p[j] > haut) continue;
        attendus.emplace_back(f.p[j], f.exp[j]);
        for (int e = 0; e < f.exp[j]; ++e) reste /= f.p[j];
      }
      std::sort(attendus.begin(), attendus.end());
      unsigned nombre;
      const std::uint16_t* premiers = crible.premiers(x, nombre);
      const std::uint8_t* exposants = crible.exposants(x);
      std::vector<std::pair<std::uint64_t, unsigned>> obtenus;
      for (unsigned j = 0; j < nombre; ++j) obtenus.emplace_back(premiers[j], exposants[j]);
      ASSERT_EQ(obtenus, attendus) << x << " in [" << bas << ", " << haut << "]";
      EXPECT_EQ(crible.reste(x), reste) << x;
      if (haut >> 32 == 0) {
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
