// How an order is searched: by the fast search (what users get) or by the
// plain level loop it is checked against, with the fast search's settings and
// its threads. Tests and benchmarks set the fields; the program keeps the
// defaults.
#pragma once

#include <cstddef>

#include "deux_termes/deux_termes.hpp"

namespace egyptiens {

class AutresRangs;
struct ChronologieUnites;

enum class Methode { rapide, reference };

// How the fast search's counts under a maximum are made: by whichever of the
// search and the dynamic programme over the denominators an estimate of
// their costs finds the cheaper, or (tests and benchmarks) always by one.
enum class Comptage { estime, recherche, programme };

struct Moteur {
  Moteur(Methode m = Methode::rapide) : methode(m) {}  // NOLINT: implicit on purpose
  Moteur(Reglage r) : reglage(r) {}                    // NOLINT: the fast search held to one setting
  Methode methode = Methode::rapide;
  Reglage reglage;    // the two-term solver's choices and the pruning by the maximum
  unsigned fils = 0;  // threads of the fast search; 0: as many as the process may run on
  Comptage comptage = Comptage::estime;
  // The lines a count would show go nowhere (the counts of the command line
  // and of Python): the dynamic programme need not work them out.
  bool compte_seul = false;
  // Tests only: the threads take over at once, and units are cut at every
  // pass, so that cutting, joining and stopping happen on small cases.
  bool petites_unites = false;
  // Tests only: the threads stay with oneTBB after a calculation.
  bool garder_les_fils = false;
  // What the threads may write ahead of the join, waiting for its turn: a
  // reader that stops taking lines (a paused Python iterator) holds this much.
  std::size_t attente_max = std::size_t{1} << 25;
  // Threads outside the process that share the units: the other ranks.
  AutresRangs* autres_rangs = nullptr;
  // Benchmarks only: when and where each unit ran.
  ChronologieUnites* chronologie = nullptr;
};

}  // namespace egyptiens
