// The largest-sum pre-check of a given order under Type 2: 20/1 against
// 1/1 + 1/2 + ... + 1/n, the case that answers "P/Q est trop grand.".
#include <benchmark/benchmark.h>

#include <sstream>

#include "search/ordres.hpp"

namespace {

void trop_grand(benchmark::State& etat) {
  Donnees d;
  d.P = 20;
  d.Q = 1;
  d.T = 1;
  d.m = 1;
  d.M = 0;
  for (auto _ : etat) {
    d.n = etat.range(0);
    d.K = 0;
    std::istringstream entree;
    std::ostringstream sortie;
    Console c{entree, sortie};
    chercher(c, d);
    benchmark::DoNotOptimize(sortie.str());
  }
}
BENCHMARK(trop_grand)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
