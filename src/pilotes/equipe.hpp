// Rounds of work on the calculation's threads, for the probes of an estimate
// and of a plan: the calling thread posts a round of numbered items, the
// threads take them in turn, each with a context of its own (its probes'
// state, kept from round to round), and the calling thread waits, asking
// whether to stop every tenth of a second, until the round is done. With one
// thread, or one CPU, where oneTBB may run no thread of its own, the items
// run on the calling thread, which asks between two.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <flint/flint.h>

#include "machine/processeurs.hpp"
#include "pilotes/fils_de_calcul.hpp"

namespace egyptiens {

template <class Contexte>
class Equipe {
 public:
  // A thread's context, given the stop its work is to watch.
  using Fabrique = std::function<std::unique_ptr<Contexte>(const std::atomic<bool>& arret)>;
  using Travail = std::function<void(Contexte&, std::size_t)>;

  Equipe(unsigned fils, Fabrique fabrique) : fabrique_(std::move(fabrique)) {
    if (fils <= 1 || processeurs_disponibles() <= 1) {
      ici_ = fabrique_(arret_);
      fils_ = 1;
      return;
    }
    fils_ = fils;
    fils_de_calcul_.emplace(fils, true);
    std::lock_guard l(m_);
    for (unsigned j = 0; j < fils; ++j) {
      fils_de_calcul_->lancer(&Equipe::tache, this);
      ++en_cours_;
    }
  }

  ~Equipe() {
    if (!fils_de_calcul_) return;
    {
      std::unique_lock l(m_);
      fin_ = true;
      arret_ = true;
      travail_.notify_all();
      fait_.wait(l, [&] { return en_cours_ == 0; });
    }
    fils_de_calcul_.reset();
  }
  Equipe(const Equipe&) = delete;
  Equipe& operator=(const Equipe&) = delete;

  unsigned fils() const { return fils_; }
  // Set once a round is stopped: the items running see it, and stop.
  const std::atomic<bool>& arret() const { return arret_; }

  // travail(contexte, i) for every i below n, in any order; `arreter` is
  // asked on the calling thread. False when stopped, the items not started
  // left out (nothing runs after); an exception in an item comes out here.
  bool tour(std::size_t n, Travail travail, const std::function<bool()>& arreter) {
    if (ici_) {
      for (std::size_t i = 0; i < n && !arret_; ++i) {
        travail(*ici_, i);
        if (arreter()) arret_ = true;
      }
      return !arret_;
    }
    std::unique_lock l(m_);
    travail_en_cours_ = std::move(travail);
    nombre_ = n;
    prochain_ = 0;
    restants_ = n;
    travail_.notify_all();
    while (restants_ > 0) {
      fait_.wait_for(l, std::chrono::milliseconds(100));
      if (erreur_) break;
      l.unlock();
      const bool stop = arreter();
      l.lock();
      if (stop) abandonner();
    }
    if (erreur_) {
      abandonner();
      fait_.wait(l, [&] { return restants_ == 0 || en_cours_ == 0; });
      std::rethrow_exception(erreur_);
    }
    return !arret_;
  }

 private:
  // The items not started are dropped; those running stop at their next check.
  void abandonner() {
    arret_ = true;
    restants_ -= nombre_ - prochain_;
    prochain_ = nombre_;
  }

  static void tache(void* moi) { static_cast<Equipe*>(moi)->travailler(); }

  void travailler() {
    std::unique_ptr<Contexte> contexte;
    std::unique_lock l(m_);
    bool dans_un_travail = false;
    try {
      l.unlock();
      contexte = fabrique_(arret_);
      l.lock();
      for (;;) {
        travail_.wait(l, [&] { return fin_ || prochain_ < nombre_; });
        if (fin_) break;
        const std::size_t i = prochain_++;
        dans_un_travail = true;
        l.unlock();
        travail_en_cours_(*contexte, i);
        l.lock();
        dans_un_travail = false;
        if (--restants_ == 0) fait_.notify_all();
      }
    } catch (...) {
      if (!l.owns_lock()) l.lock();
      if (!erreur_) erreur_ = std::current_exception();
      if (dans_un_travail) --restants_;
      abandonner();
    }
    // FLINT's caches of this thread (its tables of primes, its integers)
    // would otherwise outlive it: the context first, which gives integers back.
    l.unlock();
    contexte.reset();
    flint_cleanup();
    l.lock();
    --en_cours_;
    fait_.notify_all();
  }

  Fabrique fabrique_;
  std::unique_ptr<Contexte> ici_;  // one thread: the calling thread's
  unsigned fils_ = 1;
  std::optional<FilsDeCalcul> fils_de_calcul_;
  std::mutex m_;
  std::condition_variable travail_, fait_;
  Travail travail_en_cours_;
  std::size_t nombre_ = 0, prochain_ = 0, restants_ = 0;
  unsigned en_cours_ = 0;
  bool fin_ = false;
  std::atomic<bool> arret_{false};
  std::exception_ptr erreur_;
};

}  // namespace egyptiens
