// The largest-sum pre-checks under Type 2: 20/1 against 1/1 + 1/2 + ... + 1/n
// for a given order, the case that answers "P/Q est trop grand.", and
// smallest-order mode on P/Q = 1 + 1/2 + ... + 1/10000, the exact case of
// order 10000 after 9998 orders ruled out.
#include <benchmark/benchmark.h>

#include <sstream>

#include "arithmetique/rationnel.hpp"
#include "ordres/ordres.hpp"

namespace egyptiens {

namespace {

Donnees type2(const Entier& P, const Entier& Q, const Entier& n) {
  Donnees d;
  d.P = P;
  d.Q = Q;
  d.n = n;
  d.T = 1;
  d.m = 1;
  return d;
}

void calcul(benchmark::State& etat, const Donnees& modele) {
  for (auto _ : etat) {
    Donnees d = modele;
    std::istringstream entree;
    std::ostringstream sortie;
    Console c{entree, sortie};
    chercher(c, d);
    benchmark::DoNotOptimize(sortie.str());
  }
}

void trop_grand(benchmark::State& etat) { calcul(etat, type2(Entier(20), Entier(1), Entier(etat.range(0)))); }
BENCHMARK(trop_grand)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void plus_petit_ordre_H10000(benchmark::State& etat) {
  Rationnel h;
  for (slong j = 1; j <= 10000; ++j) h.ajouter_inverse(Entier(j));
  calcul(etat, type2(h.numerateur(), h.denominateur(), Entier(0)));
}
BENCHMARK(plus_petit_ordre_H10000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace egyptiens
