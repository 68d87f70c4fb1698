// What a long search polls and reports to now and then, always from the
// thread that talks to the user: whether the user has asked to stop the
// calculation (Ctrl-C at a terminal), and how far the search has got. The
// program's console provides one; without it a search runs unwatched.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arithmetique/entier.hpp"

namespace egyptiens {

// Where a search stands: the expansions found so far in the calculation, the
// order being searched and the value of x1 being explored, which goes from
// x1_haut down to x1_bas; once the estimate of the work left has settled,
// the part of the order done (0 to 1) and the seconds left, −1 before.
struct Avancement {
  const Entier& trouves;
  const Entier& n;
  const Entier& x1;
  const Entier& x1_haut;
  const Entier& x1_bas;
  double part_faite = -1;
  long long secondes_restantes = -1;
  // Counted by the dynamic programme instead (x1 and its range mean nothing
  // then): step `etape` of `etapes` decides the denominator `denominateur`,
  // with `sommes` partial sums kept.
  std::size_t etape = 0, etapes = 0, sommes = 0;
  std::uint64_t denominateur = 0;
  // Probes of an estimate instead (`sondage`): `sondes` done, and the
  // estimate of the last round with its standard error, 0 before the first.
  bool sondage = false;
  std::uint64_t sondes = 0;
  double estimation = 0, erreur = 0;
};

class Veille {
 public:
  // Around the search of a calculation (the order loop): in between, Ctrl-C
  // stops the calculation instead of the program.
  virtual void debut_recherche() {}
  virtual void fin_recherche() {}
  // Around a question asked during a search (the paging question), while
  // Ctrl-C ends the program as at any question.
  virtual void avant_question() {}
  virtual void apres_question() {}
  // True once the user has asked to stop the current calculation.
  virtual bool interrompue() { return false; }
  // Once a signal has asked for the end of the program during the search
  // (SIGTERM, SIGHUP), and the search has stopped: the status the program
  // ends with; 0 otherwise.
  virtual int fin_du_programme() { return 0; }
  // Called every few milliseconds during a search; the console decides
  // whether and when to show it.
  virtual void avancement(const Avancement&) {}

 protected:
  ~Veille() = default;
};

}  // namespace egyptiens
