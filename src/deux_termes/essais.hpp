// Trying each value of a of the range on words: two divisions a value, no
// factorisation of q needed, the pairs handed over as they come.
#pragma once

#include "deux_termes/probleme_mot.hpp"
#include "deux_termes/sortie.hpp"

namespace egyptiens {

// The pairs of `pb` by decreasing a, asking the receiver every
// `sortie.questions` values. False when the receiver stopped it.
bool essayer(const ProblemeMot& pb, Sortie& sortie);

}  // namespace egyptiens
