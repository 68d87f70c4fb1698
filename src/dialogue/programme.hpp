// The whole conversation of one run: banner, explanations, calculations.
#pragma once

#include "console/console.hpp"
#include "pilotes/moteur.hpp"

namespace egyptiens {

// Runs the program on the given streams and returns its exit status: 0 when
// the user chose the end, 1 when input ran out first.
int programme(Console& c, const Moteur& moteur = {});

}  // namespace egyptiens
