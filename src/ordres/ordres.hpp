// The order loop of one calculation.
#pragma once

#include "calcul/bilan.hpp"
#include "calcul/donnees.hpp"
#include "console/console.hpp"
#include "pilotes/moteur.hpp"
#include "pilotes/plan.hpp"
#include "pilotes/sondage.hpp"

namespace egyptiens {

// Searches the given order, or in smallest-order mode the orders from the
// smallest to try upward until one has an expansion, and writes the closing
// lines. The paging may change d.K. Returns what the calculation came to;
// throws Incalculable when a limit (memory, the checkpoint file, a scratch
// directory) keeps it from its end, once the dialogue's text has said so and
// closed its lines.
Bilan chercher(Console& c, Donnees& d, const Moteur& moteur = {});

// Every order of d from `bas` to `haut` counted at once, under a maximum, by
// the dynamic programme: the count of order n in par_ordre[n], their total in
// nombre; nothing when the watch stopped it. Throws Incalculable when the
// memory cannot hold it.
Bilan compter_tous_les_ordres(Console& c, const Donnees& d, std::size_t bas, std::size_t haut);
// What an estimate of the order came to: the probes' figures, or, when the
// order's checks settle it (P/Q too large, the maximum too small, the parity,
// a single expansion), its exact count with no probe.
struct BilanEstime {
  Sondage sondage;
  bool exact = false;
  Raison raison = Raison::aucune;
  std::string explication;  // as Bilan's
};

// The number of expansions of the order d.n (at least 2) estimated by
// probes until the objective is met or the console's watch stops them.
BilanEstime estimer(Console& c, Donnees& d, const Moteur& moteur, const Objectif& objectif);

// The order d.n cut into pieces of at most `secondes` of CPU (pilotes/plan),
// or, when its checks settle it, its exact count and no plan.
struct PlanOrdre {
  Plan plan;
  bool exact = false;
  double developpements = 0;
  Raison raison = Raison::aucune;
};
PlanOrdre planifier(Console& c, Donnees& d, const Moteur& moteur, double secondes, std::uint64_t graine);

}  // namespace egyptiens
