// Help from outside the process: units of the parallel search run elsewhere
// (the other ranks of an MPI run) and come back as reports. The units stay in
// the join's list, in the order of the tree; only copies travel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calcul/donnees.hpp"
#include "parcours/parcours.hpp"

namespace egyptiens {

// What a unit run elsewhere brings back.
struct Rapport {
  Parcours::Fin fin = Parcours::Fin::epuisee;
  std::string texte;            // lines written, when it did not count
  std::uint64_t compte = 0;     // expansions found
  std::string premier, dernier;  // counting units: the first and last of them
  std::vector<Depart> suite;    // the rest of a cut unit, in the order of the tree
};

// The units of an order as a helper sees them. Called from the helper's own
// thread.
class Preteur {
 public:
  struct Pret {
    std::uintptr_t jeton;  // names the unit in its report
    const Depart* depart;  // valid until the report is handed back
    bool compter;
  };
  // The earliest ready unit, now running elsewhere; none when no unit is
  // ready or the text waiting for the join is past its budget.
  virtual std::optional<Pret> prendre() = 0;
  virtual void rendre(std::uintptr_t jeton, Rapport&& rapport) = 0;

 protected:
  ~Preteur() = default;
};

// What an order's units need to run anywhere.
struct Ordre {
  const Donnees& d;
  std::size_t n;
  unsigned z;
  Reglage reglage;
  bool petites_unites;
};

class AutresRangs {
 public:
  // Threads that run units outside this process.
  virtual unsigned fils() const = 0;
  // From now until fermer, units of this order may be taken from `preteur`.
  virtual void ouvrir(Preteur& preteur, const Ordre& ordre) = 0;
  // Units have become ready.
  virtual void signaler() = 0;
  // Returns once no unit taken is out any more; their reports are dropped.
  virtual void fermer() = 0;

 protected:
  ~AutresRangs() = default;
};

}  // namespace egyptiens
