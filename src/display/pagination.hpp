// Paging of solutions: which expansions are written, when the user is asked
// for a new display mode, and when the enumeration stops.
#pragma once

#include "common/calcul.hpp"

// At the start of a calculation: K1 = K, sol0 = 0.
void debut_pagination(Calcul& k);

// For each expansion found (sol already counted, x0 already copied).
void voir_solution(Calcul& k);

// Once when an enumeration that started has ended.
void voir_derniere(Calcul& k);
