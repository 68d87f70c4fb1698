// Factoring by the primes known from the level above, against FLINT's own
// factoring, with one factorisation of known primes reused and changed from
// value to value as the search does: its tests of divisibility must follow it.
#include <gtest/gtest.h>


#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "deux_termes/factorisation.hpp"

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

}  // namespace
