// Whole calculations through the dialogue, output to /dev/null: the search on
// one thread and on every thread the process may use, timed in the same run;
// the core count, the ratio of the medians and the CPU time the threads
// spend are printed at the end. For the order-8 count on every thread, the
// cores busy each tenth of a second, from the process's CPU time
// (getrusage), show whether the work keeps every core to the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialogue.hpp"
#include "machine/processeurs.hpp"
#include "releve.hpp"

namespace egyptiens {

namespace {

struct Cas {
  const char* nom;
  const char* reponses;  // explanations, parameters, K, closing answer
  int repetitions;
  bool chronologie;  // the cores busy over time, on every thread
};

const Cas tous_les_cas[] = {
    {"1/1_ordre7_type1_tout", "0\n7\n1\n1\n1\n0\n0\n0\n0\n0\n", 5, false},
    {"3/4_ordre7_type1_K-10^12", "0\n7\n3\n4\n1\n0\n0\n0\n-1000000000000\n0\n", 3, false},
    {"1/1_ordre8_type1_K-10^12", "0\n8\n1\n1\n1\n0\n0\n0\n-1000000000000\n0\n", 1, true},
};

std::string nom_de(const Cas& c, unsigned fils) { return std::string(c.nom) + "/" + std::to_string(fils) + "_fils"; }

// CPU seconds of each run, by the name above.
std::map<std::string, std::vector<double>> cpu_par_cas;

// Cores busy in each tenth of a second, from start to destruction.
class Chronologie {
 public:
  explicit Chronologie(std::vector<double>& dixiemes) : dixiemes_(dixiemes), fil_([this] { mesurer(); }) {}
  ~Chronologie() {
    {
      std::lock_guard l(m_);
      fin_ = true;
    }
    fin_cv_.notify_one();
    fil_.join();
  }

 private:
  void mesurer() {
    using horloge = std::chrono::steady_clock;
    auto t = horloge::now();
    double cpu = secondes_cpu();
    std::unique_lock l(m_);
    while (!fin_cv_.wait_until(l, t + std::chrono::milliseconds(100), [this] { return fin_; })) {
      const auto t2 = horloge::now();
      const double cpu2 = secondes_cpu();
      dixiemes_.push_back((cpu2 - cpu) / std::chrono::duration<double>(t2 - t).count());
      t = t2;
      cpu = cpu2;
    }
  }
  std::vector<double>& dixiemes_;
  std::mutex m_;
  std::condition_variable fin_cv_;
  bool fin_ = false;
  std::thread fil_;
};

std::vector<double> chronologie;  // of the last run that keeps one

void calcul(benchmark::State& etat, const Cas* cas, unsigned fils) {
  Moteur moteur;
  moteur.fils = fils;
  for (auto _ : etat) {
    const double cpu = secondes_cpu();
    {
      std::optional<Chronologie> chrono;
      if (cas->chronologie && fils > 1) {
        chronologie.clear();
        chrono.emplace(chronologie);
      }
      dialoguer(cas->reponses, moteur);
    }
    cpu_par_cas[nom_de(*cas, fils)].push_back(secondes_cpu() - cpu);
  }
}

double mediane(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The timeline, ten figures a line, and the whole seconds with fewer than
// half the cores busy, leaving out the first and the last.
void montrer_chronologie(unsigned tous) {
  if (chronologie.empty()) return;
  std::printf("\ncoeurs occupes par dixieme de seconde (ordre 8 compte, %u fils) :\n", tous);
  for (std::size_t j = 0; j < chronologie.size(); ++j)
    std::printf("%4.1f%s", chronologie[j], j % 10 == 9 || j + 1 == chronologie.size() ? "\n" : " ");
  const std::size_t secondes = chronologie.size() / 10;
  unsigned creuses = 0;
  for (std::size_t s = 1; s + 1 < secondes; ++s) {
    double somme = 0;
    for (std::size_t j = 0; j < 10; ++j) somme += chronologie[10 * s + j];
    if (somme / 10 < tous / 2.0) ++creuses;
  }
  std::printf("secondes avec moins de la moitie des coeurs occupes (hors premiere et derniere) : %u sur %zu\n",
              creuses, secondes);
}

}  // namespace

}  // namespace egyptiens

using namespace egyptiens;

int main(int argc, char** argv) {
  const unsigned tous = processeurs_disponibles();
  for (const Cas& c : tous_les_cas) {
    for (const unsigned fils : {1u, tous}) {
      auto* b = benchmark::RegisterBenchmark(nom_de(c, fils).c_str(), calcul, &c, fils);
      b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
      if (c.repetitions > 1) b->Repetitions(c.repetitions)->ReportAggregatesOnly(true);
    }
  }
  benchmark::Initialize(&argc, argv);
  Releve releve;
  benchmark::RunSpecifiedBenchmarks(&releve);

  std::printf("\n%u processeurs disponibles\n", tous);
  std::printf("%-28s %10s %10s %8s %13s %9s\n", "cas (medianes)", "1 fil (s)", "tous (s)", "rapport",
              "CPU tous (s)", "CPU/1 fil");
  for (const Cas& c : tous_les_cas) {
    const auto un = releve.medianes.find(nom_de(c, 1));
    const auto tout = releve.medianes.find(nom_de(c, tous));
    if (un == releve.medianes.end() || tout == releve.medianes.end()) continue;
    const double cpu = mediane(cpu_par_cas[nom_de(c, tous)]);
    std::printf("%-28s %10.3f %10.3f %8.1f %13.3f %9.2f\n", c.nom, un->second, tout->second,
                un->second / tout->second, cpu, cpu / un->second);
  }
  montrer_chronologie(tous);
  benchmark::Shutdown();
}
