// What the benchmarks of whole calculations share: one calculation through
// the dialogue from its answers, its output thrown away, and the CPU time
// the process has spent.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>

#include "dialogue/programme.hpp"

namespace egyptiens {

inline double secondes_cpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

inline void dialoguer(const char* reponses, const Moteur& moteur) {
  std::filebuf nul;
  nul.open("/dev/null", std::ios::out);
  std::istringstream entree(reponses);
  std::ostream sortie(&nul);
  Console console{entree, sortie};
  benchmark::DoNotOptimize(programme(console, moteur));
  sortie.flush();
}

}  // namespace egyptiens
