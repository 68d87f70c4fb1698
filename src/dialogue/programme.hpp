// The whole conversation of one run: banner, explanations, calculations.
#pragma once

#include <ostream>

#include "console/console.hpp"
#include "pilotes/moteur.hpp"

namespace egyptiens {

// Runs the program on the given streams and returns its exit status: 0 when
// the user chose the end, 1 when input ran out first. A calculation that a
// limit stops has said so in the dialogue, and the dialogue goes on; the
// refusal of a checkpoint file, which is not the dialogue's, goes to
// `erreurs` when given.
int programme(Console& c, const Moteur& moteur = {}, std::ostream* erreurs = nullptr);

}  // namespace egyptiens
