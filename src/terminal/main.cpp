// Entry point: the command line, then the dialogue bound to standard input and
// standard output, or the one calculation the command line asks for, watched
// at a terminal, with its checkpoint file if asked. Under mpirun, only rank 0
// does so; the other ranks search.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <optional>

#include "arithmetique/allocation.hpp"
#include "calcul/bilan.hpp"
#include "console/console.hpp"
#include "dialogue/programme.hpp"
#include "machine/memoire.hpp"
#include "reprise/reprise.hpp"
#include "reprise/terminaison.hpp"
#include "terminal/arguments.hpp"
#include "terminal/ligne_de_commande.hpp"
#include "terminal/ligne_etat.hpp"
#include "terminal/sortie_standard.hpp"
#include "terminal/veille_terminal.hpp"
#if EGYPTIENS_MPI
#include "pilotes/rangs/rangs.hpp"
#endif

namespace egyptiens {

namespace {

// The longest time between two writes of the checkpoint file; tests set a
// shorter one through the environment.
long long periode_reprise_ms() {
  constexpr long long par_defaut = 5000;
  const char* v = std::getenv("EGYPTIENS_REPRISE_PERIODE_MS");
  if (!v) return par_defaut;
  char* fin = nullptr;
  const long long ms = std::strtoll(v, &fin, 10);
  return fin != v && *fin == '\0' && ms > 0 ? ms : par_defaut;
}

}  // namespace

}  // namespace egyptiens

using namespace egyptiens;

int main(int argc, char** argv) {
  regler_malloc();
  finir_sur_allocation_impossible(statut_incalculable);
  Moteur moteur;
#if EGYPTIENS_MPI
  Rangs rangs(argc, argv);
  if (!rangs.rang_0()) return rangs.servir();
  moteur.autres_rangs = rangs.autres_rangs();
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
  Options options;
  if (const auto statut = repondre_aux_arguments(argc, argv, sortie, std::cerr, options)) return *statut;
  if (options.fils != 0) moteur.fils = static_cast<unsigned>(fmpz_get_ui(options.fils.get()));
  if (options.sortie) {
    std::string erreur;
    if (!tampon.rediriger(*options.sortie, erreur)) {
      std::cerr << "egyptiens : sortie impossible vers " << *options.sortie << " : " << erreur << '\n';
      return 1;
    }
  }

  const bool avec_ligne = isatty(2) == 1;
  // Without the dialogue, SIGINT ends the calculation wherever its input is.
  const bool interruptible = options.demande || isatty(0) == 1;
  if (avec_ligne) tampon.attacher(&ligne);
  std::optional<Reprise> reprise;
  if (options.reprise) reprise.emplace(*options.reprise, std::cerr, periode_reprise_ms(), options.demande.has_value());
  VeilleTerminal veille(tampon, avec_ligne ? &ligne : nullptr, interruptible, reprise ? &*reprise : nullptr);
  // Always watched: SIGTERM and SIGHUP stop a search at a whole line.
  Console console{std::cin, sortie, &veille, true, reprise ? &*reprise : nullptr};
  int statut = 0;
  try {
    if (options.demande && options.estimer)
      statut = estimer_en_ligne(options, sortie, std::cerr, veille, moteur);
    else if (options.demande && options.plan != 0)
      statut = planifier_en_ligne(options, sortie, std::cerr, veille, moteur);
    else if (options.demande)
      statut = calculer_en_ligne(options, tampon, sortie, std::cerr, veille, console.reprise, moteur);
    else
      statut = programme(console, moteur, &std::cerr);
  } catch (const FinDemandee&) {
    statut = FinDemandee::statut;
  }
  sortie.flush();
  return statut;
}
