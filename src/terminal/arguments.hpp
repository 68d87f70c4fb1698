// The command line: no argument starts the dialogue; --help and --version
// answer without reading standard input; --reprise FICHIER keeps the
// calculations' checkpoint in FICHIER.
#pragma once

#include <optional>
#include <ostream>
#include <string>

struct Options {
  std::optional<std::string> reprise;
};

// The exit status when the arguments end the program (after the help, the
// version, or a one-line message on `erreurs`); nothing when the dialogue
// runs, with `options` set.
std::optional<int> repondre_aux_arguments(int argc, const char* const* argv, std::ostream& sortie,
                                          std::ostream& erreurs, Options& options);
