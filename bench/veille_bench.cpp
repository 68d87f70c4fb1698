// What watching a search at a terminal costs: the same silent counts without a
// watch and with the terminal's own, which polls for Ctrl-C and redraws its
// status line (standard error sent to /dev/null for the run) four times a
// second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "dialogue/programme.hpp"
#include "terminal/ligne_etat.hpp"
#include "terminal/sortie_standard.hpp"
#include "terminal/veille_terminal.hpp"

namespace egyptiens {

namespace {

// 1 in Type 1, interval mode with an interval larger than the count: two
// lines written in all. Order 7 takes a tenth of a second, too short for a
// status line; order 8 from x1 = 3 takes seconds.
constexpr const char* ordre7 = "0\n7\n1\n1\n1\n0\n0\n0\n-1000000000000\n0\n";
constexpr const char* ordre8_x1_3 = "0\n8\n1\n1\n1\n0\n3\n0\n-1000000000000\n0\n";

void compter(benchmark::State& etat, const char* reponses, Methode methode, bool veillee) {
  std::filebuf nul;
  nul.open("/dev/null", std::ios::out);
  const int erreurs = dup(2);
  dup2(open("/dev/null", O_WRONLY), 2);
  SortieStandard inutilisee;  // only read: when it last wrote (never)
  LigneEtat ligne;
  VeilleTerminal veille(inutilisee, &ligne, true);
  for (auto _ : etat) {
    std::istringstream entree(reponses);
    std::ostream sortie(&nul);
    Console console{entree, sortie, veillee ? &veille : nullptr};
    Moteur moteur(methode);
    moteur.fils = 1;  // where the watch is polled in the loop itself
    benchmark::DoNotOptimize(programme(console, moteur));
    sortie.flush();
  }
  dup2(erreurs, 2);
  close(erreurs);
}

void configurer(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(compter, ordre7_sans_veille, ordre7, Methode::rapide, false)->Apply(configurer);
BENCHMARK_CAPTURE(compter, ordre7_veille, ordre7, Methode::rapide, true)->Apply(configurer);
BENCHMARK_CAPTURE(compter, ordre8_x1_3_sans_veille, ordre8_x1_3, Methode::rapide, false)->Apply(configurer);
BENCHMARK_CAPTURE(compter, ordre8_x1_3_veille, ordre8_x1_3, Methode::rapide, true)->Apply(configurer);
BENCHMARK_CAPTURE(compter, ordre7_reference_sans_veille, ordre7, Methode::reference, false)->Apply(configurer);
BENCHMARK_CAPTURE(compter, ordre7_reference_veille, ordre7, Methode::reference, true)->Apply(configurer);

}  // namespace

}  // namespace egyptiens
