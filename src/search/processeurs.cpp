// Placeholder until the affinity and cgroup reading lands.
#include "search/processeurs.hpp"

#include <thread>

unsigned processeurs_disponibles() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}
