// What the search and the display of one calculation work on together.
#pragma once

#include "common/console.hpp"
#include "common/donnees.hpp"
#include "common/recherche.hpp"

struct Calcul {
  Console& console;
  Donnees& d;
  Recherche& r;
};
