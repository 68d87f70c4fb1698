// The order loop of one calculation.
#pragma once

#include "calcul/bilan.hpp"
#include "calcul/donnees.hpp"
#include "console/console.hpp"
#include "pilotes/moteur.hpp"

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

}  // namespace egyptiens
