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

// --estimer: the estimate and its standard error on a first line, the CPU
// time of the exact count and its standard error on a second, both as
// integers; a French sentence on standard error says what they are. Statut
// 130 after SIGINT (the figures reached are written), else 0 when the
// probes have met an expansion, 1 otherwise.
int estimer_en_ligne(const Options& options, std::ostream& sortie, std::ostream& erreurs, Veille& veille,
                     const Moteur& moteur);

// --plan S: one line a piece, "PREFIXE SECONDES", PREFIXE as --prefixe reads
// it and the piece's CPU estimated, the pieces covering the calculation
// exactly; a French sentence on standard error. An order its checks settle
// is one piece, the whole. Statut 0, or 1 when a prefix begins no expansion
// (nothing written, the reason on standard error), 130 after SIGINT.
int planifier_en_ligne(const Options& options, std::ostream& sortie, std::ostream& erreurs, Veille& veille,
                       const Moteur& moteur);

}  // namespace egyptiens
