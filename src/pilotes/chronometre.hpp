// The CPU a unit's walk takes, estimated by one timed probe (Sonde::bloc):
// its block of level n − 2 walked for real, weighed by the inverse of its
// probability, and the nodes above it, which a walk of a tree with many
// empty levels spends most of its time on, at what a node of the probe's
// own path cost. For the estimate of a count and for a plan.
#pragma once

#include <random>

#include "machine/horloge.hpp"
#include "parcours/sonde.hpp"

namespace egyptiens {

// Seconds of CPU on this thread, an unbiased estimate for the walk of u but
// for the cost of a node, which the probe's path measures.
inline double chronometrer(Sonde& sonde, CompteExact& compte, const Depart& u, std::mt19937_64& alea,
                           std::uint64_t valeurs_par_bloc) {
  const double debut = secondes_du_fil();
  const Tirage t = sonde.bloc(u, alea, valeurs_par_bloc);
  const double descente = secondes_du_fil() - debut;
  double bloc = 0;
  if (t.poids > 0) {
    const double avant = secondes_du_fil();
    compte.compter(t.unite);
    bloc = secondes_du_fil() - avant;
  }
  return t.poids * bloc + (t.niveaux > 0 ? t.noeuds * descente / static_cast<double>(t.niveaux) : 0);
}

}  // namespace egyptiens
