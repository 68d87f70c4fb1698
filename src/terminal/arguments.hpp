// The command line: no argument starts the dialogue; --help and --version
// answer without reading standard input.
#pragma once

#include <optional>
#include <ostream>

// The exit status when the arguments end the program (after the help, the
// version, or a one-line message on `erreurs`); nothing when the dialogue runs.
std::optional<int> repondre_aux_arguments(int argc, const char* const* argv, std::ostream& sortie,
                                          std::ostream& erreurs);
