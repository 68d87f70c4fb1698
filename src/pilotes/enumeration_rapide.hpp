// The fast enumeration of one order: the reference's output, found faster.
#pragma once

#include "calcul/calcul.hpp"
#include "pilotes/moteur.hpp"

namespace egyptiens {

// Runs the enumeration that bornes_niveau1 started (nothing when i is 0),
// calling voir_solution and voir_derniere exactly as the level loop would.
// It starts on the calling thread; a search that lasts goes on over every
// thread the moteur allows.
void enumerer_rapide(Calcul& k, const Moteur& moteur);

// The threads the fast search will run: those the moteur allows, as many as
// the address-space limit leaves room for.
unsigned fils_de_la_recherche(const Moteur& moteur);

}  // namespace egyptiens
