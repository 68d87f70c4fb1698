// Paging of solutions: which expansions are written, when the user is asked
// for a new display mode, and when the enumeration stops.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "affichage/solution.hpp"
#include "calcul/calcul.hpp"

namespace egyptiens {

// At the start of a calculation: K1 = K, sol0 = 0.
void debut_pagination(Calcul& k);

// Expansion number sol as the dialogue shows it, or to the console's receiver
// when it has one; false when the receiver wants no more.
bool montrer(Calcul& k, const Entier& sol, const Denominateurs& x);

// For each expansion found (sol already counted).
void voir_solution(Calcul& k, const Denominateurs& x);

// Once when an enumeration that started has ended, with the last expansion found.
void voir_derniere(Calcul& k, const Denominateurs& x0);

// In all mode, expansions found in a row, each a line of denominators ending
// in '\n', numbered from sol + 1: writes at once the bytes voir_solution would
// write for each, and counts them. False, with nothing done, when it cannot:
// not in all mode, a heading due, or numbers past 2^62. To a receiver, the
// lines go as they are.
bool voir_toutes(Calcul& k, std::string_view lignes);

// In interval mode, c expansions found in a row, numbered from sol + 1: writes
// what c calls of voir_solution would and counts them, given the first and the
// last; `extraire` writes the denominators of the others that are shown, by
// their rank from 1 (increasing ranks, strictly between 1 and c).
using Extraction = std::function<void(const std::vector<std::uint64_t>& rangs, std::vector<std::string>& textes)>;
void voir_bloc(Calcul& k, std::uint64_t c, const Denominateurs& premier, const Denominateurs& dernier,
               const Extraction& extraire);

// The same for c expansions of any number, every one shown written by
// `extraire` from its rank (from 1, increasing ranks): the count of the
// dynamic programme, which has no first or last at hand.
using ExtractionRangs = std::function<void(const std::vector<Entier>& rangs, std::vector<std::string>& textes)>;
void voir_compte(Calcul& k, const Entier& c, const ExtractionRangs& extraire);
// The ranks voir_compte would show for c expansions.
std::vector<Entier> rangs_montres(const Calcul& k, const Entier& c);

}  // namespace egyptiens
