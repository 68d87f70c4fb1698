// One calculation asked on the command line (egyptiens P/Q N): plain data on
// standard output, messages on standard error, grep's exit statuses.
#pragma once

#include <ostream>

#include "console/veille.hpp"
#include "pilotes/moteur.hpp"
#include "terminal/arguments.hpp"
#include "terminal/sortie_standard.hpp"

namespace egyptiens {

class Reprise;

// Statut 130 when the watch has stopped the search (SIGINT; 128 + the
// signal for SIGTERM and SIGHUP), else 0 when
// there is at least one expansion, 1 when there is none, and
// statut_incalculable, with its reason on `erreurs` and no count, when a
// limit kept the calculation from its end.
int calculer_en_ligne(const Options& options, SortieStandard& tampon, std::ostream& sortie, std::ostream& erreurs,
                      Veille& veille, Reprise* reprise, const Moteur& moteur);

}  // namespace egyptiens
