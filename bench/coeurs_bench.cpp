// Whether every core stays busy on the long counts: each case through the
// dialogue on every thread the process may use, its CPU time over its wall
// time, how many threads wanted a CPU (the scheduler's figures), and from the
// search's own record of its units (ChronologieUnites) how many ran a unit
// over time and where the others idled: before the threads all had work, in
// the middle, or once the last units were left.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "dialogue.hpp"
#include "machine/memoire.hpp"
#include "machine/processeurs.hpp"
#include "pilotes/chronologie_unites.hpp"

namespace egyptiens {

namespace {

struct Cas {
  const char* nom;
  const char* reponses;  // explanations, parameters, K, closing answer
};

const Cas tous_les_cas[] = {
    {"1/1_ordre9_impairs", "0\n9\n1\n1\n1\n1\n0\n0\n-1000000000000\n0\n"},
    {"1/1806_ordre4_min43", "0\n4\n1\n1806\n1\n0\n43\n0\n-1000000000000\n0\n"},
    {"1/4000_ordre4", "0\n4\n1\n4000\n1\n0\n0\n0\n-1000000000000\n0\n"},
};

// What the scheduler says of every thread of the process but its own, read
// every 10 ms (the search's threads end with it): seconds on a CPU and
// seconds ready, waiting for one. Their sum over the wall time is the number
// of threads that wanted a CPU, which the load of other processes does not
// lower; the rest of the time the threads slept.
class Ordonnancement {
 public:
  Ordonnancement() : fil_([this] { mesurer(); }) {}
  ~Ordonnancement() { arreter(); }
  void arreter() {
    fin_ = true;
    if (fil_.joinable()) fil_.join();
  }
  double sur_cpu() const { return somme(0); }
  double en_attente() const { return somme(1); }

 private:
  void mesurer() {
    const long moi = syscall(SYS_gettid);
    for (;;) {
      const bool dernier = fin_;
      if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d)) {
          if (e->d_name[0] == '.' || std::atol(e->d_name) == moi) continue;
          std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/schedstat");
          long long cpu = 0, attente = 0;
          if (f >> cpu >> attente) par_fil_[e->d_name] = {cpu * 1e-9, attente * 1e-9};
        }
        closedir(d);
      }
      if (dernier) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  double somme(int j) const {
    double s = 0;
    for (const auto& [fil, v] : par_fil_) s += v[j];
    return s;
  }
  std::map<std::string, std::array<double, 2>> par_fil_;
  std::atomic<bool> fin_{false};
  std::thread fil_;
};

// Threads of the search (not the join's) inside a unit over [debut, fin),
// in slices of `tranche` microseconds: busy thread-microseconds per slice.
std::vector<double> occupation(const ChronologieUnites& c, long long debut, long long fin, long long tranche) {
  std::vector<double> v(static_cast<std::size_t>((fin - debut + tranche - 1) / tranche), 0.0);
  for (const ChronologieUnites::Passage& p : c.passages) {
    if (p.par_la_jointure) continue;
    for (long long t = std::max(p.debut_us, debut); t < std::min(p.fin_us, fin);) {
      const std::size_t j = static_cast<std::size_t>((t - debut) / tranche);
      const long long bout = std::min({p.fin_us, fin, debut + static_cast<long long>(j + 1) * tranche});
      v[j] += static_cast<double>(bout - t);
      t = bout;
    }
  }
  return v;
}

struct CompteRendu {
  double mur = 0, cpu = 0, demande = 0, attente = 0;
  unsigned fils = 0;
  // Thread-seconds of the search's threads: in units, and idle before the
  // threads first all ran, between, and after they last all ran.
  double unites = 0, debut = 0, milieu = 0, fin = 0, jointure = 0;
  std::size_t nombre = 0, coupees = 0;
  std::uint64_t budget_plein = 0;
  std::vector<double> profil;  // threads busy, in 50 slices of the run
};

std::map<std::string, CompteRendu> comptes_rendus;

CompteRendu compte_rendu(const ChronologieUnites& c, long long t0, long long t1, double cpu) {
  CompteRendu b;
  b.mur = static_cast<double>(t1 - t0) * 1e-6;
  b.cpu = cpu;
  b.fils = std::max(c.fils, 1u);
  b.nombre = c.passages.size();
  b.budget_plein = c.budget_plein;
  for (const ChronologieUnites::Passage& p : c.passages) {
    if (p.coupee) ++b.coupees;
    if (p.par_la_jointure) b.jointure += static_cast<double>(p.fin_us - p.debut_us) * 1e-6;
  }
  constexpr long long tranche = 10'000;
  const std::vector<double> v = occupation(c, t0, t1, tranche);
  // The phases: up to the first slice with at least 90 % of the threads in
  // units, and from the last such slice on.
  const double plein = 0.9 * b.fils * tranche;
  std::size_t premiere = v.size(), derniere = 0;
  for (std::size_t j = 0; j < v.size(); ++j)
    if (v[j] >= plein) {
      premiere = std::min(premiere, j);
      derniere = j;
    }
  for (std::size_t j = 0; j < v.size(); ++j) {
    const double oisif = (static_cast<double>(b.fils) * tranche - v[j]) * 1e-6;
    b.unites += v[j] * 1e-6;
    (j < premiere ? b.debut : j > derniere ? b.fin : b.milieu) += oisif;
  }
  const std::size_t pieces = 50;
  for (std::size_t k = 0; k < pieces && !v.empty(); ++k) {
    const std::size_t a = k * v.size() / pieces, z = std::max(a + 1, (k + 1) * v.size() / pieces);
    double s = 0;
    for (std::size_t j = a; j < z && j < v.size(); ++j) s += v[j];
    b.profil.push_back(s / (static_cast<double>(z - a) * tranche));
  }
  return b;
}

void calcul(benchmark::State& etat, const Cas* cas) {
  for (auto _ : etat) {
    ChronologieUnites chronologie;
    Moteur moteur;
    moteur.chronologie = &chronologie;
    Ordonnancement ordonnancement;
    const double cpu = secondes_cpu();
    const long long t0 = ChronologieUnites::maintenant_us();
    dialoguer(cas->reponses, moteur);
    const long long t1 = ChronologieUnites::maintenant_us();
    ordonnancement.arreter();
    CompteRendu& b = comptes_rendus[cas->nom] = compte_rendu(chronologie, t0, t1, secondes_cpu() - cpu);
    b.demande = (ordonnancement.sur_cpu() + ordonnancement.en_attente()) / b.mur;
    b.attente = ordonnancement.en_attente() / b.mur;
  }
}

void montrer(const char* nom, const CompteRendu& b) {
  const double tout = b.mur * b.fils;
  auto part = [&](double s) { return 100 * s / tout; };
  std::printf("\n%s : %.2f s, CPU %.1f s, coeurs occupes %.2f sur %u (%.2f)\n", nom, b.mur, b.cpu, b.cpu / b.mur,
              b.fils, b.cpu / b.mur / b.fils);
  std::printf("  fils sur un coeur ou prets : %.2f (%.2f), dont prets sans coeur libre : %.2f\n", b.demande,
              b.demande / b.fils, b.attente);
  std::printf("  fils dans une unite : %.2f en moyenne ; oisifs : debut %.1f %%, milieu %.1f %%, fin %.1f %%\n",
              b.unites / b.mur, part(b.debut), part(b.milieu), part(b.fin));
  std::printf("  %zu unites (%zu coupees), %.3f s d'unites par la jointure, budget plein vu %llu fois\n", b.nombre,
              b.coupees, b.jointure, static_cast<unsigned long long>(b.budget_plein));
  std::printf("  fils dans une unite, en 50 tranches :");
  for (std::size_t k = 0; k < b.profil.size(); ++k) std::printf("%s%4.1f", k % 10 == 0 ? "\n   " : " ", b.profil[k]);
  std::printf("\n");
}

}  // namespace

}  // namespace egyptiens

using namespace egyptiens;

int main(int argc, char** argv) {
  regler_malloc();  // as the program's main does
  for (const Cas& c : tous_les_cas)
    benchmark::RegisterBenchmark(c.nom, calcul, &c)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n%u processeurs disponibles\n", processeurs_disponibles());
  for (const Cas& c : tous_les_cas)
    if (const auto b = comptes_rendus.find(c.nom); b != comptes_rendus.end()) montrer(c.nom, b->second);
  benchmark::Shutdown();
}
