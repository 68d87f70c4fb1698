// Counts under a maximum in the order loop: the dynamic programme over the
// denominators (denombrement/) or the search, chosen order by order by an
// estimate of their costs, and what the paging shows of a count the
// programme made, byte for byte what the search would show.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "arithmetique/entier.hpp"
#include "calcul/calcul.hpp"
#include "denombrement/denombrement.hpp"
#include "pilotes/moteur.hpp"

namespace egyptiens {

// Every order of d (d.M not 0) from `bas` to `haut` counted at once by the
// programme: the count of order n at n, or nothing when the watch stopped it;
// a limit of memory throws Incalculable.
std::vector<Entier> compter_chaque_ordre(Console& c, const Donnees& d, std::size_t bas, std::size_t haut);

class ComptageBorne {
 public:
  // For calculation k: whether its orders may be counted by the programme
  // at all (a maximum, counting or looking for the smallest order, the fast
  // search's own rules), `reprise_dans_l_ordre` when its first order resumes
  // units of the search.
  ComptageBorne(const Calcul& k, const Moteur& moteur, bool reprise_dans_l_ordre);

  // Order r.nn, its level 1 bounded: counted and shown as the search would,
  // true; false when the search is to run it.
  bool compter(Calcul& k);

 private:
  enum class Essai { compte, recherche, arrete };
  Essai essayer(Calcul& k);
  // The search's wall-clock time for order r.nn, from random probes.
  double secondes_de_recherche(const Calcul& k) const;
  bool montrer_le_compte(Calcul& k, const Entier& c);

  const Moteur& moteur_;
  bool permis_;
  bool premier_ordre_repris_;
  std::optional<std::vector<Entier>> comptes_;  // by order, once counted
  double travail_du_compte_ = 0;
  LimitesDenombrement budget_;  // what is left for the lines the count shows
  double budget_manque_ = 0;    // the search's estimate when the last try ran out of it
};

}  // namespace egyptiens
