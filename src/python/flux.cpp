// The thread of a Python calculation and its queue; see flux.hpp.
#include "python/flux.hpp"

#include <pybind11/pybind11.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "machine/horloge.hpp"
#include "machine/processeurs.hpp"

namespace egyptiens {

namespace py = pybind11;

namespace {

// How often a waiting Python thread looks at its signals.
constexpr auto regard_signaux = std::chrono::milliseconds(100);

// The text the search's threads may write ahead of Python, per thread: what
// a paused iterator holds. Enough to keep each thread's unit going (they are
// cut at 128 KiB of lines); the program's 32 MiB would hold that much in
// every idle iterator.
constexpr std::size_t attente_par_fil = std::size_t{1} << 19;

// The calculations alive in this process. A child of fork() made while one
// ran inherits them without their threads, and oneTBB's state with threads
// that are not there: any calculation of its own would wait for them forever.
std::atomic<int> vivants{0};
std::atomic<bool> herite{false};

// In the child, at fork() (atomics only, as there).
void noter_le_fork() {
  if (vivants.load() > 0) herite.store(true);
}
[[maybe_unused]] const int fork_suivi = pthread_atfork(nullptr, nullptr, noter_le_fork);

}  // namespace

const char* const Flux::raison_du_fork =
    "fork() pendant un calcul : ses fils de recherche sont restés dans le processus parent, et ni ses itérateurs "
    "ni un nouveau calcul ne peuvent servir dans celui-ci (fermez les itérateurs avant fork(), ou créez les "
    "processus avec multiprocessing en mode « spawn » ou « forkserver »)";

bool Flux::apres_un_fork() { return herite.load(std::memory_order_relaxed); }

void Flux::verifier_le_processus() {
  if (apres_un_fork()) throw std::runtime_error(raison_du_fork);
}

Flux::Flux(Demande demande, Mode mode, Objectif objectif) : mode_(mode) {
  verifier_le_processus();
  demande.compter = mode == Mode::compter || mode == Mode::par_ordre;
  Moteur moteur;
  moteur.attente_max =
      attente_par_fil * (demande.fils != 0 ? fmpz_get_ui(demande.fils.get()) : processeurs_disponibles());
  // Counted before the thread starts, so that a fork() meanwhile sees it.
  ++vivants;
  try {
    fil_ = std::thread([this, demande = std::move(demande), moteur, objectif] {
      Bilan b;
      BilanEstime estime;
      std::exception_ptr e;
      try {
        if (mode_ == Mode::estimer)
          estime = estimer(demande, objectif, this, moteur);
        else
          b = calculer(demande, this, this, nullptr, moteur);
      } catch (...) {
        e = std::current_exception();
      }
      if (!courant_.vide() && !arret_.load()) publier();
      std::lock_guard l(m_);
      bilan_ = std::move(b);
      estimation_ = estime;
      erreur_ = e;
      fini_ = true;
      cv_.notify_all();
    });
  } catch (...) {
    --vivants;
    throw;
  }
}

Flux::~Flux() {
  arreter();
  --vivants;
}

void Flux::arreter() {
  {
    std::lock_guard l(m_);
    arret_.store(true);
    cv_.notify_all();
  }
  if (fil_.joinable()) fil_.join();
}

// Search thread: a full block, or a partial one that Python is waiting for,
// goes to the queue, waiting while the queue is full.
void Flux::publier() {
  std::unique_lock l(m_);
  cv_.wait(l, [&] { return pleins_.size() < blocs_max || arret_.load(); });
  if (arret_.load()) return;
  pleins_.push_back(std::move(courant_));
  courant_ = Bloc();
  cv_.notify_all();
}

// The smallest order is known at its first expansion; the watch stops the rest.
bool Flux::premier_vu() {
  arret_.store(true);
  return false;
}

// A partial block goes out once Python has waited for it a while.
bool Flux::attendu() const {
  return !courant_.vide() && attente_.load(std::memory_order_relaxed) && horloge_ms() - debut_bloc_ms_ >= attente_max_ms;
}

// One line without its '\n' reads as lines do.
bool Flux::recevoir(std::string_view denominateurs) { return recevoir_lignes(denominateurs); }

bool Flux::recevoir_lignes(std::string_view lignes) {
  if (mode_ == Mode::premier) return premier_vu();
  if (courant_.vide()) debut_bloc_ms_ = horloge_ms();
  courant_.ajouter_lignes(lignes);
  if (courant_.octets() >= octets_par_bloc || attendu()) publier();
  return !arret_.load(std::memory_order_relaxed);
}

void Flux::avancement(const Avancement&) {
  if (attendu()) publier();
}

template <class Pret>
void Flux::patienter(Pret pret) {
  for (;;) {
    bool pret_ = false;
    {
      py::gil_scoped_release sans_gil;
      std::unique_lock l(m_);
      attente_.store(true);
      pret_ = cv_.wait_for(l, regard_signaux, [&] { return pret(); });
      attente_.store(false);
    }
    // Checked at every block, ready or not: Python 3.11 does not wake its
    // main thread for a signal that lands on another thread (the search's),
    // and a loop that never waits would never see its Ctrl-C.
    if (PyErr_CheckSignals() != 0) {
      {
        py::gil_scoped_release sans_gil;
        arreter();
      }
      throw py::error_already_set();
    }
    if (pret_) return;
  }
}

void Flux::rethrow_si_erreur() {
  if (erreur_) std::rethrow_exception(std::exchange(erreur_, nullptr));
}

bool Flux::suivant(Bloc& bloc) {
  verifier_le_processus();
  patienter([&] { return !pleins_.empty() || fini_ || arret_.load(); });
  std::unique_lock l(m_);
  if (!pleins_.empty()) {
    bloc = std::move(pleins_.front());
    pleins_.pop_front();
    cv_.notify_all();
    return true;
  }
  l.unlock();
  {
    py::gil_scoped_release sans_gil;
    if (fil_.joinable()) fil_.join();
  }
  rethrow_si_erreur();
  return false;
}

Bilan Flux::attendre() {
  patienter([&] { return fini_ || arret_.load(); });
  {
    py::gil_scoped_release sans_gil;
    if (fil_.joinable()) fil_.join();
  }
  rethrow_si_erreur();
  return bilan_;
}

BilanEstime Flux::estimation() {
  attendre();
  return estimation_;
}

}  // namespace egyptiens
