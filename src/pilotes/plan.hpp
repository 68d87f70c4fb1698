// A count cut into pieces of at most a given CPU time, for a batch system to
// run one per job (--plan): each piece a unit of the tree, a prefix and a
// range of its last term, their union the whole order exactly. The CPU of a
// piece is its passes, estimated by probes, at the pace of blocks of the walk
// timed in it; a piece over the limit is cut (Sonde::decouper; the last levels, whose
// values cost about alike, into equal ranges), and neighbours under it merged
// back while they fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "calcul/donnees.hpp"
#include "console/veille.hpp"
#include "parcours/parcours.hpp"
#include "pilotes/moteur.hpp"

namespace egyptiens {

struct Morceau {
  Depart unite;
  double secondes = 0;        // of CPU, estimated
  bool ouvert_en_haut = false;  // the top of its level: no end above
  bool ouvert_en_bas = false;   // the bottom of its level: no end below
};

struct Plan {
  std::vector<Morceau> morceaux;  // in the walk's order
  double secondes = 0;            // their sum
  bool interrompu = false;        // stopped by the watch: no plan
};

// The pieces of order n of d (its level 1 as the search bounds it), each
// estimated at most `secondes` where it can be cut that far.
Plan planifier(const Donnees& d, std::size_t n, unsigned z, const Moteur& moteur, double secondes,
               std::uint64_t graine, Veille* veille);

}  // namespace egyptiens
