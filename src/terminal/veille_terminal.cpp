// SIGINT is caught only inside a search, outside its questions, and at most
// once (SA_RESETHAND): a second Ctrl-C, or one at a question, ends the program
// by the default action as it always has. SIGTERM and SIGHUP likewise, when
// nothing else has taken them (the checkpoint file, the ranks) and they were
// not ignored (nohup): they end the program, once the search has stopped
// and standard output ends at a whole line.
#include "terminal/veille_terminal.hpp"

#include <flint/fmpz.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

#include "machine/horloge.hpp"
#include "reprise/estimation.hpp"

namespace egyptiens {

namespace {

// The first signal caught in the search, 0 before.
std::atomic<int> signal_recu{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void sur_signal(int s) {
  int aucun = 0;
  signal_recu.compare_exchange_strong(aucun, s, std::memory_order_relaxed);
}

constexpr int signaux_de_fin[] = {SIGTERM, SIGHUP};

void intercepter(int s) {
  struct sigaction a {};
  a.sa_handler = sur_signal;
  sigemptyset(&a.sa_mask);
  a.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(s, &a, nullptr);
}

// Whether the signal is left to its default action now: not ignored, not
// taken by another part of the program.
bool par_defaut(int s) {
  struct sigaction a {};
  return sigaction(s, nullptr, &a) == 0 && a.sa_handler == SIG_DFL;
}

// Ours again to their default, unless one of them has come.
void retablir(int s) {
  struct sigaction a {};
  if (sigaction(s, nullptr, &a) == 0 && a.sa_handler == sur_signal) signal(s, SIG_DFL);
}

bool sigint_ignore() {
  struct sigaction a {};
  return sigaction(SIGINT, nullptr, &a) == 0 && a.sa_handler == SIG_IGN;
}

// Up to 15 digits as they are, beyond in scientific notation: a status line
// stays short whatever the size of the numbers.
std::string nombre(const Entier& v) {
  if (fmpz_sizeinbase(v.get(), 10) <= 15) return v.decimal();
  slong exposant2 = 0;
  const double mantisse2 = fmpz_get_d_2exp(&exposant2, v.get());
  const double l = std::log10(std::fabs(mantisse2)) + static_cast<double>(exposant2) * std::log10(2.0);
  const double e = std::floor(l);
  char s[32];
  std::snprintf(s, sizeof s, "%.3fe%.0f", std::pow(10.0, l - e), e);
  return s;
}

}  // namespace

VeilleTerminal::VeilleTerminal(SortieStandard& sortie, LigneEtat* ligne, bool interruptible, Reprise* reprise)
    : sortie_(sortie), ligne_(ligne), interruptible_(interruptible && !sigint_ignore()), reprise_(reprise) {}

void VeilleTerminal::debut_recherche() {
  signal_recu.store(0, std::memory_order_relaxed);
  arret_vu_ = false;
  debut_ms_ = calme_ms_ = horloge_ms();
  trace_ms_ = 0;
  ecritures_a_la_ligne_ = sortie_.ecritures();
  intercepter_tout();
}

void VeilleTerminal::intercepter_tout() {
  if (interruptible_) intercepter(SIGINT);
  fins_gardees_ = 0;
  for (std::size_t j = 0; j < std::size(signaux_de_fin); ++j)
    if (par_defaut(signaux_de_fin[j])) {
      intercepter(signaux_de_fin[j]);
      fins_gardees_ |= 1u << j;
    }
}

void VeilleTerminal::retablir_tout() {
  if (interruptible_) retablir(SIGINT);
  for (std::size_t j = 0; j < std::size(signaux_de_fin); ++j)
    if (fins_gardees_ & (1u << j)) retablir(signaux_de_fin[j]);
}

void VeilleTerminal::fin_recherche() {
  retablir_tout();
  if (ligne_) ligne_->effacer();
}

void VeilleTerminal::avant_question() { retablir_tout(); }

void VeilleTerminal::apres_question() {
  calme_ms_ = horloge_ms();
  ecritures_a_la_ligne_ = sortie_.ecritures();
  if (signal_recu.load(std::memory_order_relaxed) == 0) intercepter_tout();
}

bool VeilleTerminal::interrompue() {
  const int s = signal_recu.load(std::memory_order_relaxed);
  if (s == 0) return false;
  if (reprise_ && reprise_->retenir_l_arret()) return false;
  // The terminal has echoed ^C at the cursor; on a line of its own it is
  // erased with the status line, within a line of output it must stay.
  const bool a_la_ligne = sortie_.ecritures() == ecritures_a_la_ligne_ || sortie_.en_debut_de_ligne();
  if (!arret_vu_ && ligne_ && a_la_ligne && s == SIGINT) ligne_->salir();
  arret_vu_ = true;
  return true;
}

int VeilleTerminal::fin_du_programme() {
  const int s = signal_recu.load(std::memory_order_relaxed);
  return s != 0 && s != SIGINT && interrompue() ? 128 + s : 0;
}

void VeilleTerminal::avancement(const Avancement& a) {
  if (!ligne_) return;
  const long long t = horloge_ms();
  if (t - trace_ms_ < rafraichir_ms || t - std::max(calme_ms_, sortie_.derniere_ecriture_ms()) < silence_ms) return;
  if (sortie_.en_attente()) {
    // Lines still in the buffer show first; the status line waits for the
    // next silence.
    sortie_.pubsync();
    return;
  }
  trace_ms_ = t;
  const std::string secondes = std::to_string((t - debut_ms_) / 1000) + " s, ordre " + nombre(a.n);
  std::string texte;
  if (a.sondage) {
    texte = "  ... estimation : " + secondes + ", " + std::to_string(a.sondes) + " sondages";
    if (a.estimation > 0) {
      char estimation[96];
      std::snprintf(estimation, sizeof estimation, ", environ %.0f, erreur type %.2f %%", a.estimation,
                    100 * a.erreur / a.estimation);
      texte += estimation;
    }
  } else if (a.etapes != 0) {
    texte = "  ... denombrement : " + secondes + ", denominateur " + std::to_string(a.denominateur) + " (" +
            std::to_string(a.etape + 1) + " sur " + std::to_string(a.etapes) + "), " + std::to_string(a.sommes) +
            " sommes";
  } else {
    texte = "  ... recherche : " + nombre(a.trouves) + " developpements, " + secondes + ", x1 = " + nombre(a.x1) +
            " (de " + nombre(a.x1_haut) + " a " + nombre(a.x1_bas) + ")";
  }
  if (a.part_faite >= 0) {
    char estimation[96];
    std::snprintf(estimation, sizeof estimation, ", %.1f %% de l'ordre", std::floor(a.part_faite * 1000) / 10);
    texte += estimation;
    if (a.secondes_restantes >= 0) texte += ", reste " + duree_lisible(a.secondes_restantes);
  }
  // A line that wrapped would not be erased whole; room is left for the
  // terminal's echo of ^C.
  winsize w{};
  if (ioctl(2, TIOCGWINSZ, &w) == 0 && w.ws_col > 0)
    texte.resize(std::min<std::size_t>(texte.size(), w.ws_col > 4 ? w.ws_col - 4u : 0u));
  ligne_->afficher(texte);
}

}  // namespace egyptiens
