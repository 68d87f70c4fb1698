// Whole calculations through the dialogue, output to /dev/null: the fast
// enumeration and the plain level loop on the same answers, timed in the same
// run; the ratio of their medians is printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dialogue.hpp"
#include "releve.hpp"

namespace egyptiens {

namespace {

enum class Comparee { rapide, reference, sans_elagage, avant };

Moteur moteur_de(Comparee c) {
  switch (c) {
    case Comparee::reference: return Methode::reference;
    case Comparee::sans_elagage: return Reglage{.elagage = false};
    case Comparee::avant: return Reglage{.compter = false, .crible = false};
    case Comparee::rapide: break;
  }
  return Methode::rapide;
}

struct Cas {
  const char* nom;
  const char* reponses;  // explanations, parameters, K, closing answer
  // What the fast search is compared with: the level loop, itself without
  // the pruning by the maximum, or as it was before counts: every pair of a
  // count listed, each new remainder's denominator factored by trial division.
  Comparee comparee;
  int rapide, repetitions_comparee;  // repetitions of each; 0: the compared one cannot finish
};

const char* suffixe(Comparee m) {
  switch (m) {
    case Comparee::rapide: return "/rapide";
    case Comparee::reference: return "/reference";
    case Comparee::sans_elagage: return "/sans_elagage";
    case Comparee::avant: return "/avant";
  }
  return "/autre";
}

const Cas tous_les_cas[] = {
    {"1/1_ordre7_type1_tout", "0\n7\n1\n1\n1\n0\n0\n0\n0\n0\n", Comparee::reference, 5, 3},
    {"1/1_ordre7_type2_tout", "0\n7\n1\n1\n2\n0\n0\n0\n0\n0\n", Comparee::reference, 5, 3},
    {"732/733_ordre0_type2_tout", "0\n0\n732\n733\n2\n0\n0\n0\n0\n0\n0\n0\n", Comparee::reference, 5, 3},
    // 1/1000 + 1/2001 + 1/(2^70 + 25) in order 3: remainders and denominators
    // past 2^64, the general path of the two-term solver.
    {"grands_ordre3_type1_tout",
     "0\n3\n3542955453772951323651449\n2362363833055540018201449000\n1\n0\n0\n0\n0\n0\n", Comparee::reference, 5,
     3},
    // Counts in interval mode, now and as before; the last five take minutes
    // each.
    {"1/1_ordre7_type1_K-10^12", "0\n7\n1\n1\n1\n0\n0\n0\n-1000000000000\n0\n", Comparee::avant, 5, 5},
    {"1/1_ordre8_x1>=3_type1_K-10^12", "0\n8\n1\n1\n1\n0\n3\n0\n-1000000000000\n0\n", Comparee::avant,
     3, 3},
    {"1/1_ordre8_type1_K-10^12", "0\n8\n1\n1\n1\n0\n0\n0\n-1000000000000\n0\n", Comparee::avant, 1, 1},
    {"1/2_ordre7_type1_K-10^12", "0\n7\n1\n2\n1\n0\n0\n0\n-1000000000000\n0\n", Comparee::avant, 1, 1},
    {"2/3_ordre7_type2_K-10^12", "0\n7\n2\n3\n2\n0\n0\n0\n-1000000000000\n0\n", Comparee::avant, 1, 1},
    {"1/1_ordre8_type2_K-10^12", "0\n8\n1\n1\n2\n0\n0\n0\n-1000000000000\n0\n", Comparee::avant, 1, 1},
    {"1/1_ordre8_type1_M10^6_K-10^12_compte", "0\n8\n1\n1\n1\n0\n0\n1000000\n-1000000000000\n0\n",
     Comparee::avant, 1, 1},
    // Counted under a maximum, with and without the pruning it allows.
    {"1/1_ordre8_type1_M10^6_K-10^12", "0\n8\n1\n1\n1\n0\n0\n1000000\n-1000000000000\n0\n",
     Comparee::sans_elagage, 1, 1},
    {"1/1_ordre8_type2_M256_K-10^12", "0\n8\n1\n1\n2\n0\n0\n256\n-1000000000000\n0\n",
     Comparee::sans_elagage, 3, 3},
    // The ladder of bench_trois_termes on one thread, where the
    // meet-in-the-middle does most of the work; the level loop would take
    // hours. bench/alterner.sh compares two builds on the same calculations.
    {"1/500_ordre4_K-10^12", "0\n4\n1\n500\n1\n0\n0\n0\n-1000000000000\n0\n", Comparee::reference, 3, 0},
    {"1/1000_ordre4_K-10^12", "0\n4\n1\n1000\n1\n0\n0\n0\n-1000000000000\n0\n", Comparee::reference, 1, 0},
    // 1/((2^89 − 1)(2^107 − 1)) in order 2: some 2^196 values of a, so q is
    // factored (fmpz_factor) whatever its size; 5 expansions.
    {"mersenne89x107_ordre2",
     "0\n2\n1\n100433627766186892221372630609062766858404681029709092356097\n1\n0\n0\n0\n0\n0\n", Comparee::reference,
     3, 0},
};

void calcul(benchmark::State& etat, const Cas* cas, Comparee methode) {
  Moteur moteur = moteur_de(methode);
  moteur.fils = 1;  // the methods compared on one thread; bench_parallele compares thread counts
  for (auto _ : etat) dialoguer(cas->reponses, moteur);
}


}  // namespace

}  // namespace egyptiens

using namespace egyptiens;

int main(int argc, char** argv) {
  for (const Cas& c : tous_les_cas) {
    for (const Comparee m : {Comparee::rapide, c.comparee}) {
      const int repetitions = m == Comparee::rapide ? c.rapide : c.repetitions_comparee;
      if (repetitions == 0) continue;
      const std::string nom = std::string(c.nom) + suffixe(m);
      auto* b = benchmark::RegisterBenchmark(nom.c_str(), calcul, &c, m);
      b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
      if (repetitions > 1) b->Repetitions(repetitions)->ReportAggregatesOnly(true);
    }
  }
  benchmark::Initialize(&argc, argv);
  Releve releve;
  benchmark::RunSpecifiedBenchmarks(&releve);

  std::printf("\n%-32s %-14s %14s %14s %10s\n", "cas (medianes)", "comparee a", "comparee (s)", "rapide (s)",
              "rapport");
  for (const Cas& c : tous_les_cas) {
    const auto r = releve.medianes.find(std::string(c.nom) + "/rapide");
    if (r == releve.medianes.end()) continue;
    const auto ref = releve.medianes.find(std::string(c.nom) + suffixe(c.comparee));
    const char* comparee = suffixe(c.comparee) + 1;
    if (ref == releve.medianes.end())
      std::printf("%-32s %-14s %14s %14.3f %10s\n", c.nom, comparee, "-", r->second, "-");
    else
      std::printf("%-32s %-14s %14.3f %14.3f %10.1f\n", c.nom, comparee, ref->second, r->second,
                  ref->second / r->second);
  }
  benchmark::Shutdown();
}
