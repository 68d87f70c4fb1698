/*
 * Routes the allocations of FLINT and GMP through wrappers over the C heap that end the process
 * with a message and a chosen status when a nonzero request fails.
 */
#include "arithmetique/allocation.hpp"

#include <flint/flint.h>
#include <gmp.h>
#include <unistd.h>

#include <cstdlib>

namespace egyptiens {

namespace {

int statut_de_fin = 1;

// Uses write and _exit because neither needs the heap; no destructor or atexit handler runs, so
// buffered output is lost.
[[noreturn]] void impossible() {
  static constexpr char message[] = "egyptiens : mémoire insuffisante : le calcul s'est arrêté avant sa fin\n";
  const ssize_t ecrit = write(2, message, sizeof message - 1);
  static_cast<void>(ecrit);
  _exit(statut_de_fin);
}

void* allouer(std::size_t n) {
  void* p = std::malloc(n);
  // malloc(0) may return null, which is no failure.
  if (!p && n != 0) impossible();
  return p;
}

void* allouer_a_zero(std::size_t k, std::size_t n) {
  void* p = std::calloc(k, n);
  if (!p && k != 0 && n != 0) impossible();
  return p;
}

void* reallouer(void* p, std::size_t n) {
  void* q = std::realloc(p, n);
  if (!q && n != 0) impossible();
  return q;
}

// GMP also passes the old size, which realloc and free don't need.
void* reallouer_gmp(void* p, std::size_t, std::size_t n) { return reallouer(p, n); }
void liberer_gmp(void* p, std::size_t) { std::free(p); }

}  // namespace

void finir_sur_allocation_impossible(int statut) {
  statut_de_fin = statut;
  __flint_set_memory_functions(allouer, allouer_a_zero, reallouer, std::free);
  mp_set_memory_functions(allouer, reallouer_gmp, liberer_gmp);
}

}  // namespace egyptiens
