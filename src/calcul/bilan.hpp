// What one calculation came to, for the doors other than the dialogue: the
// expansions found, their order, and the pre-check that ruled it out, as
// values rather than the dialogue's lines; or why it could not be computed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "arithmetique/entier.hpp"

namespace egyptiens {

// Why a calculation has no expansion, when one of the dialogue's messages
// says so (demande/ explains each, in this order).
enum class Raison {
  aucune,
  impossible,          // "Impossible dans ce cas."
  trop_grand,          // "P/Q est trop grand."
  m_trop_petit,        // "M est trop petit."
  pas_de_possibilite,  // smallest-order mode: no order in the interval
};

struct Bilan {
  Entier nombre;          // expansions found; all of them when counting
  std::size_t ordre = 0;  // their order, 0 when there is none
  Raison raison = Raison::aucune;
  std::vector<Entier> par_ordre = {};  // every order counted at once: the count of order n at n
  std::string explication = {};  // why none, when no Raison says it (a prefix), in French
};

// Thrown out of a calculation that could not run to its end for a limit:
// what it found so far is no count, and no door may read it as one (the
// command line ends with statut_incalculable, Python raises MemoryError,
// ValueError or OSError). The dialogue has said it in its own words before.
enum class Limite {
  memoire,  // the order's arrays, or the search's data, do not fit in memory
  fichier,  // the checkpoint file refuses the calculation
  systeme,  // the system refuses what the search needs (a scratch directory)
};

struct Incalculable {
  Limite limite;
  std::string raison;  // in French, without the program's name
};

// The command line's exit status for Incalculable.
constexpr int statut_incalculable = 3;

}  // namespace egyptiens
