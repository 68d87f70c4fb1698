// Whole calculations through the dialogue, output to /dev/null: the search on
// one thread and on every thread the process may use, timed in the same run;
// the core count and the ratio of the medians are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/programme.hpp"
#include "machine/processeurs.hpp"
#include "releve.hpp"

namespace {

struct Cas {
  const char* nom;
  const char* reponses;  // explanations, parameters, K, closing answer
  int repetitions;
};

const Cas tous_les_cas[] = {
    {"1/1_ordre7_type1_tout", "0\n7\n1\n1\n1\n0\n0\n0\n0\n0\n", 5},
    {"3/4_ordre7_type1_K-10^12", "0\n7\n3\n4\n1\n0\n0\n0\n-1000000000000\n0\n", 3},
    {"1/1_ordre8_type1_K-10^12", "0\n8\n1\n1\n1\n0\n0\n0\n-1000000000000\n0\n", 1},
};

void calcul(benchmark::State& etat, const Cas* cas, unsigned fils) {
  std::filebuf nul;
  nul.open("/dev/null", std::ios::out);
  Moteur moteur;
  moteur.fils = fils;
  for (auto _ : etat) {
    std::istringstream entree(cas->reponses);
    std::ostream sortie(&nul);
    Console console{entree, sortie};
    benchmark::DoNotOptimize(programme(console, moteur));
    sortie.flush();
  }
}


}  // namespace

int main(int argc, char** argv) {
  const unsigned tous = processeurs_disponibles();
  for (const Cas& c : tous_les_cas) {
    for (const unsigned fils : {1u, tous}) {
      const std::string nom = std::string(c.nom) + "/" + std::to_string(fils) + "_fils";
      auto* b = benchmark::RegisterBenchmark(nom.c_str(), calcul, &c, fils);
      b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
      if (c.repetitions > 1) b->Repetitions(c.repetitions)->ReportAggregatesOnly(true);
    }
  }
  benchmark::Initialize(&argc, argv);
  Releve releve;
  benchmark::RunSpecifiedBenchmarks(&releve);

  std::printf("\n%u processeurs disponibles\n", tous);
  std::printf("%-30s %14s %14s %10s\n", "cas (medianes)", "1 fil (s)", "tous (s)", "rapport");
  for (const Cas& c : tous_les_cas) {
    const auto un = releve.medianes.find(std::string(c.nom) + "/1_fils");
    const auto tout = releve.medianes.find(std::string(c.nom) + "/" + std::to_string(tous) + "_fils");
    if (un == releve.medianes.end() || tout == releve.medianes.end()) continue;
    std::printf("%-30s %14.3f %14.3f %10.1f\n", c.nom, un->second, tout->second, un->second / tout->second);
  }
  benchmark::Shutdown();
}
