// The number of expansions of an order estimated without walking it: probes
// from the root on every thread (parcours/sonde), each an unbiased estimate,
// their mean and its standard error from their own spread; beside them, the
// CPU time the walk would take, from blocks of the walk timed on the way.
// Probes are made in batches of a fixed size, each probe from a seed of its
// own, and the batches are taken in their order: with the same seed and a
// stop by precision or by number, the figures do not depend on the threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "calcul/donnees.hpp"
#include "console/veille.hpp"
#include "parcours/parcours.hpp"
#include "pilotes/moteur.hpp"

namespace egyptiens {

// When the probes stop: the first of these that is met (0 for none of it),
// or the watch's stop (Ctrl-C).
struct Objectif {
  double precision = 0;        // the standard error, relative to the estimate
  double secondes = 0;         // of wall time
  std::uint64_t sondes = 0;    // probes of the count
  std::uint64_t graine = 1;
};

struct Sondage {
  double developpements = 0, erreur = 0;  // the estimate and its standard error
  double secondes = 0, erreur_secondes = 0;  // CPU of the walk that counts them, and its standard error
  std::uint64_t sondes = 0, sondes_chronometrees = 0;
  std::size_t pieces = 0;  // of the tree, probed apart
  double duree = 0;      // wall seconds the probes took
  unsigned fils = 0;
  bool interrompu = false;  // stopped by the watch
};

// The probes of the whole order n of d (d.n, its bounds of level 1 as the
// search sets them), on the threads the moteur allows.
Sondage sonder(const Donnees& d, std::size_t n, unsigned z, const Moteur& moteur, const Objectif& objectif,
               Veille* veille);

}  // namespace egyptiens
