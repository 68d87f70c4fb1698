// The command line: no argument starts the dialogue; --help and --version
// answer without reading standard input; a fraction P/Q runs that one
// calculation instead of the dialogue; --reprise FICHIER, --sortie FICHIER
// and --fils N serve both forms.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "arithmetique/entier.hpp"
#include "demande/demande.hpp"

namespace egyptiens {

struct Options {
  std::optional<std::string> reprise;
  std::optional<std::string> sortie;  // the file standard output goes to
  Entier fils;                     // threads, 0: the cores the process may use
  std::optional<Demande> demande;  // a fraction was given: no dialogue
  Entier premieres;                // the first K expansions only, 0: all
  bool estimer = false;            // the estimate of the count instead of the count
  Objectif objectif;               // when the estimate's probes stop
  double plan = 0;                 // --plan: the CPU seconds of a piece at most, 0: no plan
};

// The exit status when the arguments end the program (after the help, the
// version, or a one-line message on `erreurs`); nothing when the dialogue or
// the calculation runs, with `options` set.
std::optional<int> repondre_aux_arguments(int argc, char* const* argv, std::ostream& sortie, std::ostream& erreurs,
                                          Options& options);

}  // namespace egyptiens
