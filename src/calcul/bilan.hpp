// What one calculation came to, for the doors other than the dialogue: the
// expansions found, their order, and the pre-check that ruled it out, as
// values rather than the dialogue's lines.
#pragma once

#include <cstddef>

#include "arithmetique/entier.hpp"

namespace egyptiens {

// Why a calculation has no expansion, when one of the dialogue's messages
// says so (demande/ explains each, in this order).
enum class Raison {
  aucune,
  impossible,          // "Impossible dans ce cas."
  trop_grand,          // "P/Q est trop grand."
  m_trop_petit,        // "M est trop petit."
  ordre_trop_grand,    // the order's arrays do not fit in memory
  pas_de_possibilite,  // smallest-order mode: no order in the interval
};

struct Bilan {
  Entier nombre;          // expansions found; all of them when counting
  std::size_t ordre = 0;  // their order, 0 when there is none
  Raison raison = Raison::aucune;
};

}  // namespace egyptiens
