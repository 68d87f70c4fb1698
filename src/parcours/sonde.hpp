// Random probes into the subtree of a unit, for the estimate of the work
// left (Knuth's estimator for backtrack trees): one path from the unit's
// first level down, a value picked at random on each level, and the product
// of the level sizes met on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "arithmetique/entier.hpp"
#include "calcul/donnees.hpp"
#include "deux_termes/deux_termes.hpp"
#include "parcours/elagage.hpp"
#include "parcours/parcours.hpp"

namespace egyptiens {

class Sonde {
 public:
  Sonde(const Donnees& d, std::size_t n, unsigned z, Reglage reglage);

  // One estimate of the passes the unit takes (its nodes from level b down to
  // depth n − 2): unbiased, however skewed its tree.
  double passes(const Depart& u, std::mt19937_64& alea);

 private:
  // Picks one of the c values from Max down, by steps of z, into x.
  void choisir(double c, const Entier& Max, std::mt19937_64& alea, Entier& x);

  const Donnees& d_;
  const std::size_t n_;
  const unsigned z_;
  Elagage elagage_;
  Entier p_, q_, x_, Min_, Max_, t_;
};

}  // namespace egyptiens
