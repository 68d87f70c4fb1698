// The threads of the parallel search: oneTBB's, in an arena of their own for
// one calculation. This is the only file that includes oneTBB; it is built
// without ThreadSanitizer's instrumentation, which cannot see the library's
// own synchronisation, and tells the sanitizer what a hand-over guarantees.
#pragma once

#include <memory>

namespace egyptiens {

class FilsDeCalcul {
 public:
  // `finir`: the destructor waits until the threads have ended, so that none
  // outlives the calculation. That costs some milliseconds; tests that run
  // thousands of calculations in one process leave the threads to oneTBB.
  FilsDeCalcul(unsigned fils, bool finir);
  ~FilsDeCalcul();
  FilsDeCalcul(const FilsDeCalcul&) = delete;
  FilsDeCalcul& operator=(const FilsDeCalcul&) = delete;

  unsigned fils() const { return fils_; }

  // Runs tache(argument) on one of the threads, later; never blocks.
  void lancer(void (*tache)(void*), void* argument);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  const unsigned fils_;
  const bool finir_;
};

}  // namespace egyptiens
