// The ladder 1/N in order 4, counted (K = −10^12) on every thread, as users
// run it: CPU time of the whole process and wall time for each N, and how
// each doubling of N multiplies the CPU time and the count (the exponent of
// N). Nearly all of this work is the level with three terms left.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/programme.hpp"

namespace egyptiens {

namespace {

struct Cas {
  const char* nom;
  double N;               // the exponents compare the cases of the ladder by N
  const char* reponses;   // explanations, parameters, K, closing answer
};

const Cas echelle[] = {
    {"1/500_ordre4", 500, "0\n4\n1\n500\n1\n0\n0\n0\n-1000000000000\n0\n"},
    {"1/1000_ordre4", 1000, "0\n4\n1\n1000\n1\n0\n0\n0\n-1000000000000\n0\n"},
    {"1/2000_ordre4", 2000, "0\n4\n1\n2000\n1\n0\n0\n0\n-1000000000000\n0\n"},
    {"1/4000_ordre4", 4000, "0\n4\n1\n4000\n1\n0\n0\n0\n-1000000000000\n0\n"},
    {"1/8000_ordre4", 8000, "0\n4\n1\n8000\n1\n0\n0\n0\n-1000000000000\n0\n"},
    {"1/1806_ordre4_min43", 0, "0\n4\n1\n1806\n1\n0\n43\n0\n-1000000000000\n0\n"},
};

// The number of the last expansion shown in interval mode.
double developpements(const std::string& sortie) {
  static const std::regex numerotee(R"((^|\n)(\d+)  :  )");
  double dernier = 0;
  for (std::sregex_iterator i(sortie.begin(), sortie.end(), numerotee), fin; i != fin; ++i)
    dernier = std::stod((*i)[2]);
  return dernier;
}

void compter(benchmark::State& etat, const Cas* cas) {
  for (auto _ : etat) {
    std::istringstream entree(cas->reponses);
    std::ostringstream sortie;
    Console console{entree, sortie};
    benchmark::DoNotOptimize(programme(console, Moteur{}));
    etat.counters["developpements"] = developpements(sortie.str());
  }
}

// Keeps each run's CPU and wall seconds and its count for the table.
class Mesures : public benchmark::ConsoleReporter {
 public:
  struct Mesure {
    double cpu, mur, developpements;
  };
  std::map<std::string, Mesure> par_nom;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const double n = static_cast<double>(r.iterations);
      const auto d = r.counters.find("developpements");
      par_nom[r.run_name.function_name] = {r.cpu_accumulated_time / n, r.real_accumulated_time / n,
                                           d == r.counters.end() ? 0 : d->second.value};
    }
  }
};

}  // namespace

}  // namespace egyptiens

using namespace egyptiens;

int main(int argc, char** argv) {
  for (const Cas& c : echelle)
    benchmark::RegisterBenchmark(c.nom, compter, &c)
        ->Unit(benchmark::kSecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  Mesures mesures;
  benchmark::RunSpecifiedBenchmarks(&mesures);

  std::printf("\n%-22s %14s %10s %10s %12s %12s\n", "cas", "developpements", "CPU (s)", "mur (s)",
              "exposant CPU", "exposant nb");
  const Cas* avant = nullptr;
  for (const Cas& c : echelle) {
    const auto m = mesures.par_nom.find(c.nom);
    if (m == mesures.par_nom.end()) continue;
    const Mesures::Mesure& v = m->second;
    std::printf("%-22s %14.0f %10.2f %10.2f", c.nom, v.developpements, v.cpu, v.mur);
    const auto a = avant ? mesures.par_nom.find(avant->nom) : mesures.par_nom.end();
    if (c.N > 0 && a != mesures.par_nom.end()) {
      const double l = std::log(c.N / avant->N);
      std::printf(" %12.2f %12.2f", std::log(v.cpu / a->second.cpu) / l,
                  std::log(v.developpements / a->second.developpements) / l);
    }
    std::printf("\n");
    if (c.N > 0) avant = &c;
  }
  benchmark::Shutdown();
}
