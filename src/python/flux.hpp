// A calculation for Python, on a thread of its own so that the interpreter
// keeps its GIL and its signals: the expansions pass through a bounded queue
// of blocks of lines, and the search stops as soon as it is asked to (the
// iterator dropped or closed, Ctrl-C).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "calcul/bilan.hpp"
#include "console/recepteur.hpp"
#include "console/veille.hpp"
#include "demande/demande.hpp"
#include "python/bloc.hpp"

namespace egyptiens {

class Flux final : public Recepteur, public Veille {
 public:
  // compter_par_ordre: every order counted at once; `objectif`: when the
  // probes of Mode::estimer stop.
  enum class Mode { lister, premier, compter, par_ordre, estimer };
  Flux(Demande demande, Mode mode, Objectif objectif = {});
  ~Flux();
  Flux(const Flux&) = delete;
  Flux& operator=(const Flux&) = delete;

  // With the GIL: the next block of expansions; false once the search has
  // ended and every one was taken. Waits with the
  // GIL released, and raises what Python's signal handlers raise
  // (KeyboardInterrupt) once the search is stopped.
  bool suivant(Bloc& bloc);
  // With the GIL: waits for the end of the search the same way.
  Bilan attendre();
  // The same for Mode::estimer.
  BilanEstime estimation();
  // Stops the search and joins its thread; needs no GIL.
  void arreter();
  // In a child of fork() made while a calculation ran, where every Flux is
  // the parent's: neither waiting for its thread nor destroying it would
  // ever end, and no new calculation can run. verifier_le_processus raises
  // RuntimeError there, for this reason.
  static bool apres_un_fork();
  static void verifier_le_processus();
  static const char* const raison_du_fork;

 private:
  bool recevoir(std::string_view denominateurs) override;
  bool recevoir_lignes(std::string_view lignes) override;
  bool interrompue() override { return arret_.load(std::memory_order_relaxed); }
  void avancement(const Avancement&) override;
  void publier();
  bool attendu() const;
  bool premier_vu();
  template <class Pret>
  void patienter(Pret pret);
  void rethrow_si_erreur();

  static constexpr std::size_t octets_par_bloc = std::size_t{1} << 16;
  static constexpr std::size_t blocs_max = 4;  // waiting for Python: a bounded amount whatever the count
  static constexpr long long attente_max_ms = 20;  // a partial block's longest wait while Python waits

  const Mode mode_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Bloc> pleins_;
  bool fini_ = false;
  std::exception_ptr erreur_;
  Bilan bilan_;
  BilanEstime estimation_;
  Bloc courant_;  // the search thread's block being filled
  long long debut_bloc_ms_ = 0;
  std::atomic<bool> arret_{false}, attente_{false};
  std::thread fil_;
};

}  // namespace egyptiens
