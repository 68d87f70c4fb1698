// The join's numbering of a piece of lines at once against the paging's
// line by line: the same bytes and the same count, for pieces that span the
// slices it writes in, down to a single line and a piece of a slice exactly.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "affichage/pagination.hpp"

namespace egyptiens {

namespace {

struct Sorties {
  std::string une_a_une, d_un_coup;
  Entier sol_une_a_une, sol_d_un_coup;
};

// `nombre` lines of growing denominators, numbered from `depuis` + 1.
Sorties ecrire(std::size_t nombre, unsigned long depuis) {
  std::string lignes;
  for (std::size_t j = 0; j < nombre; ++j) lignes += "3  |  " + std::to_string(7 + 2 * j) + "  |  \n";
  Sorties s;
  for (const bool d_un_coup : {false, true}) {
    std::istringstream entree;
    std::ostringstream sortie;
    Console console{entree, sortie};
    Donnees d;
    d.K = 0;
    Recherche r;
    r.n2 = 2;
    r.nn = 2;
    r.sol = depuis;
    Calcul k{console, d, r};
    if (d_un_coup) {
      EXPECT_TRUE(voir_toutes(k, lignes));
      s.d_un_coup = sortie.str();
      s.sol_d_un_coup = r.sol;
    } else {
      for (std::size_t debut = 0; debut < lignes.size();) {
        const std::size_t fin = lignes.find('\n', debut);
        r.sol += 1;
        voir_solution(k, DenominateursTexte(std::string_view(lignes).substr(debut, fin - debut)));
        debut = fin + 1;
      }
      s.une_a_une = sortie.str();
      s.sol_une_a_une = r.sol;
    }
  }
  return s;
}

TEST(Pagination, UnMorceauDUnCoupCommeLigneALigne) {
  // 1, a slice and a bit (the line that passes 64 KiB), several slices.
  for (const std::size_t nombre : {std::size_t{1}, std::size_t{3000}, std::size_t{20000}}) {
    const Sorties s = ecrire(nombre, 41);
    EXPECT_EQ(s.d_un_coup, s.une_a_une) << nombre << " lines";
    EXPECT_EQ(s.sol_d_un_coup, s.sol_une_a_une) << nombre << " lines";
  }
}

}  // namespace

}  // namespace egyptiens
