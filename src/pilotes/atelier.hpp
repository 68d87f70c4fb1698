// The parallel search of one order: units of the search tree run on the
// threads of the process; their results are joined in the order of the tree
// on the calling thread, which alone writes and asks the paging question.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calcul/calcul.hpp"
#include "parcours/parcours.hpp"
#include "pilotes/equipe.hpp"
#include "pilotes/moteur.hpp"

// Runs `unites`, the rest of the search of order r.n in the order of the
// tree, on the `fils` threads of `equipe`, and hands every expansion to the paging in that
// order, as the single-threaded search would. Returns the denominators of the
// last expansion joined, when there was one.
std::optional<std::string> chercher_en_parallele(Calcul& k, const Moteur& moteur, Equipe& equipe,
                                                 unsigned fils, std::vector<Depart> unites);
