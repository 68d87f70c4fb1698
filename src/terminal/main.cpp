// Entry point: the command line, then the dialogue bound to standard input and
// standard output, watched at a terminal.
#include <unistd.h>

#include <iostream>

#include "console/console.hpp"
#include "dialogue/programme.hpp"
#include "terminal/arguments.hpp"
#include "terminal/ligne_etat.hpp"
#include "terminal/sortie_standard.hpp"
#include "terminal/veille_terminal.hpp"

int main(int argc, char** argv) {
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
  const int statut = programme(console);
  sortie.flush();
  return statut;
}
