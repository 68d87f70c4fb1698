// What a checkpoint file holds: the answers that define a calculation, what
// it has written and counted so far, and the units of the order being
// searched that the join has not yet taken, each from its start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arithmetique/entier.hpp"
#include "calcul/bilan.hpp"
#include "calcul/donnees.hpp"
#include "parcours/parcours.hpp"

namespace egyptiens {

// The fast search cuts orders up to this into units; beyond, every unit would
// copy a long prefix, and the order runs on one thread. No file holds units
// of a larger order.
constexpr std::size_t plus_grand_ordre_en_unites = 64;

// A unit left. One that had finished keeps what it found, what the join has
// not taken yet: it cannot be run again from its start, since the rest of a
// unit that was cut is in the units after it.
struct UniteReprise {
  Depart depart;  // b, prefixe, haut and bas; p and q follow from them
  enum class Etat { a_faire, comptee, ecrite } etat = Etat::a_faire;
  std::uint64_t passes = 0;        // once finished
  std::uint64_t compte = 0;        // counted: the expansions,
  std::string premier, dernier;    // the first and the last of them
  std::string lignes;              // written: its lines, each ending in '\n'
};

struct EtatReprise {
  // How far the calculation is, for a reader of the file: shown, never read back.
  double part_faite = -1;          // of the order being searched, from 0 to 1; −1 not settled
  long long secondes_restantes = -1;
  std::uint64_t unites_lancement = 0, passes_lancement = 0;  // run by this process

  unsigned long long rang = 1;  // which calculation of the dialogue
  Donnees reponses;
  bool fini = false;  // then n is the order of the expansions found, and the
                      // output all the calculation wrote, or nothing when it
                      // cannot be written again
  // The search: order n, counters of the paging, and whether it stands
  // inside the order (the units below) or at its start.
  Entier n, sol, sol0, K1;
  Raison raison = Raison::aucune;  // the pre-check message written, if any
  bool dans_l_ordre = false;
  std::uint64_t passes_ordre = 0;  // passes of the order's work joined so far
  std::optional<std::string> derniere;  // the last expansion joined in the order
  // Every byte the calculation has written: `sortie`, or when `sortie_a_cote`
  // is not 0, that many bytes at the start of the file beside this one
  // (sortie_a_cote.hpp), whose fingerprint is `empreinte_sortie`.
  std::string sortie;
  std::uint64_t sortie_a_cote = 0, empreinte_sortie = 0;
  std::vector<UniteReprise> unites;
};

}  // namespace egyptiens
