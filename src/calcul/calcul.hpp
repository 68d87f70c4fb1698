// What the search and the display of one calculation work on together.
#pragma once

#include "calcul/donnees.hpp"
#include "calcul/recherche.hpp"
#include "console/console.hpp"

namespace egyptiens {

struct Calcul {
  Console& console;
  Donnees& d;
  Recherche& r;
};

}  // namespace egyptiens
