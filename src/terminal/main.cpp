// Entry point: the command line, then the dialogue bound to standard input and
// standard output, watched at a terminal. Under mpirun, only rank 0 does so;
// the other ranks search.
#include <unistd.h>

#include <iostream>

#include "console/console.hpp"
#include "dialogue/programme.hpp"
#include "terminal/arguments.hpp"
#include "terminal/ligne_etat.hpp"
#include "terminal/sortie_standard.hpp"
#include "terminal/veille_terminal.hpp"
#if EGYPTIENS_MPI
#include "pilotes/rangs/rangs.hpp"
#endif

int main(int argc, char** argv) {
  Moteur moteur;
#if EGYPTIENS_MPI
  Rangs rangs(argc, argv);
  if (!rangs.rang_0()) return rangs.servir();
  moteur.renfort = rangs.renfort();
  SortieStandard::quitter = &Rangs::quitter;
#endif
#if EGYPTIENS_PETITES_UNITES
  // A test's build: tiny units, and one thread of this rank's own, so that
  // most units are cut, lent and joined across ranks on small cases.
  moteur.petites_unites = true;
  moteur.fils = 1;
#endif
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  static LigneEtat ligne;  // before the buffer, which erases it until the very end
  static SortieStandard tampon;
  std::ostream sortie(&tampon);
  if (const auto statut = repondre_aux_arguments(argc, argv, sortie, std::cerr)) return *statut;

  const bool avec_ligne = isatty(2) == 1;
  const bool interruptible = isatty(0) == 1;
  if (avec_ligne) tampon.attacher(&ligne);
  VeilleTerminal veille(tampon, avec_ligne ? &ligne : nullptr, interruptible);
  Console console{std::cin, sortie, avec_ligne || interruptible ? &veille : nullptr};
  const int statut = programme(console, moteur);
  sortie.flush();
  return statut;
}
