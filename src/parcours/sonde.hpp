// Random probes into the subtree of a unit, for the estimate of the work
// left (Knuth's estimator for backtrack trees): one path from the unit's
// first level down, each level's value drawn with a probability that follows
// the size its subtree is expected to have, and the level sizes met on the
// way weighed by the inverse of those probabilities. The last level above the
// two-term solver is summed from closed forms where its ranges are widest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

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

  // The passes of level n − 2 under x at level n − 3, the remainder above x
  // being p/q: the closed form the probes sum, its values weighed as the walk
  // weighs them (passes_par_probleme_grand past machine words), exact.
  double passes_sous(const Entier& p, const Entier& q, const Entier& x);

 private:
  // Values of the level from Max_ down to Min_ by steps of z; its smallest in bas_.
  double valeurs();
  // Draws the rank t among the c values of the level from bas_ + t0·z up, the
  // remainder above being p_/q_ with `termes` denominators left after the
  // level's; x = bas_ + (t0 + t)·z. Returns the probability of t.
  double tirer(double t0, double c, std::size_t termes, std::mt19937_64& alea, Entier& x);
  // The values of level n − 2 under the whole level n − 3 now in Min_..Max_,
  // estimated: exact under its widest ranges, drawn over the others.
  double niveau_avant_deux_termes(double c, std::mt19937_64& alea);

  const Donnees& d_;
  const std::size_t n_;
  const unsigned z_;
  const bool mots_;  // level n − 2 may run on words
  Elagage elagage_;
  Entier p_, q_, x_, Min_, Max_, bas_, t_;
  Entier pe_, qe_, Mine_, Maxe_;  // the level below a value of level n − 3
};

// The whole order n of d as one unit, with no prefix: where probes from the
// root start.
Depart ordre_entier(const Donnees& d, std::size_t n);

// The level after x1 ... xk of d's order n as one unit over its whole range:
// where the benchmarks and tests of a deep branch start.
Depart sous_prefixe(const Donnees& d, std::size_t n, const std::vector<long>& prefixe);

}  // namespace egyptiens
