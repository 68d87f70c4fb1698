// The state of the search of one calculation: order loop, enumeration and paging.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "arithmetique/entier.hpp"
#include "arithmetique/rationnel.hpp"
#include "calcul/bilan.hpp"

namespace egyptiens {

class FilsDeCalcul;

struct Recherche {
  Entier n2;               // order as entered; 0 in smallest-order mode
  Entier n;                // order being searched
  std::size_t nn = 0;      // n as an index, valid once the arrays of the order are built
  int stop1 = 0;           // 1: no further order
  Entier sol;              // expansions found so far in the calculation
  std::vector<Entier> x, x0, Max, Min;  // n + 2 entries each, indexes 1..n used
  unsigned z = 1;          // step between candidates of a level
  std::size_t i = 0;       // depth: denominators fixed; 0 ends the enumeration
  Rationnel reste;         // p/q = P/Q - (1/x[1] + ... + 1/x[i]), in the plain loop only
  Entier sol0, K1;         // paging counters
  Raison raison = Raison::aucune;  // the pre-check message written, if any
  // The estimate of the work left in the order: part done from 0 to 1 and
  // seconds left, −1 until it has settled.
  double part_faite = -1;
  long long secondes_restantes = -1;
  std::shared_ptr<FilsDeCalcul> fils_de_calcul;  // the calculation's threads, once a search has needed them

  const Entier& p() const { return reste.numerateur(); }
  const Entier& q() const { return reste.denominateur(); }
};

}  // namespace egyptiens
