/*
 * Turns SIGTERM into a flag for the search to poll, from the call that installs the handler to the
 * one that restores the previous handling.
 */
#include "reprise/terminaison.hpp"

#include <signal.h>

#include <atomic>

namespace egyptiens {

namespace {

std::atomic<bool> recu{false};
struct sigaction avant {};  // SIGTERM's handling before the search took it (the ranks', or none)
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void sur_sigterm(int) { recu.store(true, std::memory_order_relaxed); }

}  // namespace

void guetter_sigterm() {
  struct sigaction a {};
  a.sa_handler = sur_sigterm;
  sigemptyset(&a.sa_mask);
  a.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGTERM, &a, &avant);
}

void relacher_sigterm() {
  // After a signal, SA_RESETHAND has already restored the default action; putting avant back could
  // stop a second SIGTERM from killing.
  if (!recu.load(std::memory_order_relaxed)) sigaction(SIGTERM, &avant, nullptr);
}

bool sigterm_recu() { return recu.load(std::memory_order_relaxed); }

}  // namespace egyptiens
