// The estimate (--estimer) and the plan (--plan) on one thread and on every
// thread the process may use, timed in the same run: the core count, the
// ratio of the medians and the CPU the threads spend are printed at the end.
// The estimate stops at a number of probes, which makes the same draws on any
// number of threads; the plan's cuts follow its timed blocks and may differ.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "demande/demande.hpp"
#include "dialogue.hpp"
#include "machine/processeurs.hpp"
#include "releve.hpp"

namespace egyptiens {

namespace {

struct Cas {
  const char* nom;
  const char* fraction;
  long n;
  std::uint64_t sondes;  // 0: a plan instead, of pieces of `secondes`
  double secondes;
};

const Cas tous_les_cas[] = {
    {"estimer_1/1_ordre8", "1/1", 8, 60000, 0},
    {"estimer_1/1_ordre9", "1/1", 9, 20000, 0},
    {"plan_1/1_ordre8_5s", "1/1", 8, 0, 5},
};

std::string nom_de(const Cas& c, unsigned fils) { return std::string(c.nom) + "/" + std::to_string(fils) + "_fils"; }

std::map<std::string, std::vector<double>> cpu_par_cas;

void calcul(benchmark::State& etat, const Cas* c, unsigned fils) {
  Demande d;
  lire_fraction(c->fraction, d.P, d.Q);
  d.n = c->n;
  d.fils = static_cast<slong>(fils);
  for (auto _ : etat) {
    const double cpu = secondes_cpu();
    if (c->sondes != 0) {
      Objectif o;
      o.sondes = c->sondes;
      benchmark::DoNotOptimize(estimer(d, o).sondage.developpements);
    } else {
      benchmark::DoNotOptimize(planifier(d, c->secondes, 1).morceaux.size());
    }
    cpu_par_cas[nom_de(*c, fils)].push_back(secondes_cpu() - cpu);
  }
}

double mediane(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

}  // namespace egyptiens

using namespace egyptiens;

int main(int argc, char** argv) {
  const unsigned tous = processeurs_disponibles();
  for (const Cas& c : tous_les_cas)
    for (const unsigned fils : {1u, tous})
      benchmark::RegisterBenchmark(nom_de(c, fils).c_str(), calcul, &c, fils)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1)
          ->Repetitions(3)
          ->ReportAggregatesOnly(true);
  benchmark::Initialize(&argc, argv);
  Releve releve;
  benchmark::RunSpecifiedBenchmarks(&releve);

  std::printf("\n%u processeurs disponibles\n", tous);
  std::printf("%-22s %10s %10s %8s %13s %9s\n", "cas (medianes)", "1 fil (s)", "tous (s)", "rapport", "CPU tous (s)",
              "CPU/1 fil");
  for (const Cas& c : tous_les_cas) {
    const auto un = releve.medianes.find(nom_de(c, 1));
    const auto tout = releve.medianes.find(nom_de(c, tous));
    if (un == releve.medianes.end() || tout == releve.medianes.end()) continue;
    const double cpu = mediane(cpu_par_cas[nom_de(c, tous)]);
    std::printf("%-22s %10.3f %10.3f %8.1f %13.3f %9.2f\n", c.nom, un->second, tout->second,
                tout->second > 0 ? un->second / tout->second : 0, cpu, un->second > 0 ? cpu / un->second : 0);
  }
  return 0;
}
