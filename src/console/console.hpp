// The two streams the program talks through. main binds them to the real
// console; tests bind them to strings.
#pragma once

#include <istream>
#include <ostream>

#include "console/veille.hpp"

namespace egyptiens {

class Recepteur;
class Reprise;

struct Console {
  std::istream& entree;
  std::ostream& sortie;
  Veille* veille = nullptr;  // the terminal's, when there is one
  bool debut_entree = true;  // no line of the input read yet
  Reprise* reprise = nullptr;  // the checkpoint file (--reprise), when there is one
  Recepteur* recepteur = nullptr;  // takes the expansions instead of `sortie` (console/recepteur.hpp)
};

// Thrown by a question when standard input has ended.
struct FinEntree {};

}  // namespace egyptiens
