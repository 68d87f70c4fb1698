// The parallel search of one order: units of the search tree run on the
// threads of the process and on the other ranks; their results are joined in
// the order of the tree on the calling thread, which alone writes and asks
// the paging question.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calcul/calcul.hpp"
#include "pilotes/fils_de_calcul.hpp"
#include "pilotes/moteur.hpp"
#include "reprise/etat.hpp"

namespace egyptiens {

// The rest of the search of an order, as units in the order of the tree;
// the last expansion joined before them, and the passes they leave behind.
struct SuiteOrdre {
  std::vector<UniteReprise> unites;
  std::optional<std::string> derniere;
  std::uint64_t passes = 0;
};

// Runs the units of `suite` on the `fils` threads of `fils_de_calcul`, and
// hands every expansion to the paging in the order of the tree, as the
// single-threaded search would. Returns the denominators of the last
// expansion joined, when there was one. Keeps the checkpoint file up to
// date, and the estimate of the work left, every few seconds.
std::optional<std::string> chercher_en_parallele(Calcul& k, const Moteur& moteur, FilsDeCalcul& fils_de_calcul,
                                                 unsigned fils, SuiteOrdre suite);

}  // namespace egyptiens
