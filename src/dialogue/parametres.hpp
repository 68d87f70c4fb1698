// The questions of one calculation.
#pragma once

#include "calcul/donnees.hpp"
#include "console/console.hpp"

namespace egyptiens {

// Asks every parameter of one calculation, with its rule, and normalises them:
// P/Q in lowest terms, T raised to 2 under a parity, the minimum made >= 1 and
// of the chosen parity. Starts with the blank line that opens a calculation.
Donnees demander_parametres(Console& c);

}  // namespace egyptiens
