// The expansions that begin with given terms (--prefixe x1,...,xk): its
// terms but the last fixed, the last one a value or a range of values. Under
// it a calculation is that of the rest, P/Q less the fixed terms, in the
// terms left, its first term in the range and past the last fixed one as the
// Type wants; its expansions come back with the fixed terms in front. Ranges
// let a count be cut into pieces that cover it exactly (--plan).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetique/entier.hpp"
#include "calcul/bilan.hpp"

namespace egyptiens {

struct Demande;

struct Prefixe {
  std::vector<Entier> fixes;  // x1 ... x(k−1)
  Entier bas, haut;           // xk from bas to haut; 0 for no end on that side
  std::size_t termes() const { return fixes.size() + 1; }
};

// "x1,...,xk", each term a natural number at least 1, the last one also
// "a..b", "a.." or "..b" (from a, up to b).
bool lire_prefixe(std::string_view texte, Prefixe& p);
// The same text back, as lire_prefixe reads it.
std::string ecrire_prefixe(const Prefixe& p);

// What a prefix leaves to calculate: the rest, or, when that is known at
// once, its result (a prefix that cannot begin an expansion, with the
// reason; one whose last term is the last of the order, which is then the
// only expansion or none).
struct Reste {
  std::optional<Bilan> connu;
  std::string ligne;  // the single expansion known, as the solution line writes it
  // Otherwise the rest's calculation, whose expansions and order come back
  // behind the terms fixed: `devant`, as the solution line writes them.
  std::size_t fixes = 0;
  std::string devant;
};

// For d (with its prefix, refuser having passed): what is known, or the
// rest's calculation into `reste` (without a prefix).
Reste sous_le_prefixe(const Demande& d, Demande& reste);

// A reason the search gives for the rest (its checks), said of the whole.
std::string expliquer_sous_le_prefixe(Raison r, const Demande& reste);

}  // namespace egyptiens
