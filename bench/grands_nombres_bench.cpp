// Answers of 10^3 to 10^6 digits: reading one line, and reducing P/Q to lowest
// terms where P = A·G and Q = B·G with A, B and G of half as many digits each.
#include <benchmark/benchmark.h>

#include <string>

#include "arithmetique/rationnel.hpp"
#include "console/lire_entier.hpp"

namespace egyptiens {

namespace {

void lecture(benchmark::State& etat) {
  const std::string ligne(static_cast<std::size_t>(etat.range(0)), '7');
  for (auto _ : etat) benchmark::DoNotOptimize(lire_nombre(ligne));
  etat.SetBytesProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(lecture)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Pseudo-random decimal digits, the first one not 0.
std::string chiffres_au_hasard(std::size_t n, unsigned graine) {
  std::string s(n, '0');
  for (auto& c : s) {
    graine = graine * 1103515245u + 12345u;
    c = static_cast<char>('0' + (graine >> 16) % 10);
  }
  s[0] = '7';
  return s;
}

void reduction(benchmark::State& etat) {
  const auto moitie = static_cast<std::size_t>(etat.range(0)) / 2;
  const Entier G = *lire_nombre(chiffres_au_hasard(moitie, 1));
  const Entier P = *lire_nombre(chiffres_au_hasard(moitie, 2)) * G;
  const Entier Q = *lire_nombre(chiffres_au_hasard(moitie, 3)) * G;
  for (auto _ : etat) {
    Rationnel r(P, Q);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(reduction)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace egyptiens
