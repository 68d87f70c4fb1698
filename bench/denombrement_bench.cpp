// Counts under a maximum: the search on every thread against the dynamic
// programme over the denominators (one thread) and against the program's own
// choice, in the same run, each count checked equal; every order at once by
// the programme. The core count and a table of the medians at the end.
//
//   bench_denombrement                  the table (1/1 in 11 distinct terms up
//                                       to 256 takes the search minutes)
//   bench_denombrement plus_grand T [M0 PAS SECONDES GO]
//                                       every order of 1/1 under Type T for M
//                                       from M0 up by PAS, until one takes more
//                                       than SECONDES (600) or passes GO
//                                       gigabytes (3/4 of the memory available)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "demande/demande.hpp"
#include "denombrement/denombrement.hpp"
#include "machine/memoire.hpp"
#include "machine/processeurs.hpp"
#include "releve.hpp"

namespace egyptiens {

namespace {

struct Cas {
  const char* nom;
  long type, maximum, ordre;  // order 0: every order at once
};

const Cas tous_les_cas[] = {
    {"1/1_type2_max256_ordre10", 2, 256, 10},
    {"1/1_type2_max256_ordre11", 2, 256, 11},
    {"1/1_type1_max120_ordre11", 1, 120, 11},
    {"1/1_type2_max256_tous", 2, 256, 0},
    {"1/1_type1_max200_tous", 1, 200, 0},
};

enum class Voie { recherche, programme, choix };
const char* const noms_des_voies[] = {"recherche", "programme", "choix"};

std::string nom_de(const Cas& c, Voie v) { return std::string(c.nom) + "/" + noms_des_voies[static_cast<int>(v)]; }

std::map<std::string, std::string> comptes;  // by name, the count found

void compter(benchmark::State& etat, const Cas* cas, Voie voie) {
  Demande d;
  d.type = cas->type;
  d.maximum = cas->maximum;
  d.n = cas->ordre;
  d.compter = true;
  d.tous_ordres = cas->ordre == 0;
  Moteur moteur;
  moteur.comptage = voie == Voie::recherche ? Comptage::recherche
                    : voie == Voie::programme ? Comptage::programme
                                              : Comptage::estime;
  for (auto _ : etat) {
    const Bilan b = calculer(d, nullptr, nullptr, nullptr, moteur);
    comptes[nom_de(*cas, voie)] = b.nombre.decimal();
  }
}

// Every order of 1/1 at each maximum until one takes too long or too much.
class Pic final : public SuiviDenombrement {
 public:
  bool continuer(const Progres& p) override {
    if (p.etats > etats) {
      etats = p.etats;
      d = p.d;
    }
    octets = std::max(octets, p.octets);
    return true;
  }
  std::size_t etats = 0, octets = 0;
  std::uint64_t d = 0;
};

int plus_grand(int argc, char** argv) {
  const long type = std::atol(argv[2]);
  const long debut = argc > 3 ? std::atol(argv[3]) : 300, pas = argc > 4 ? std::atol(argv[4]) : 20;
  const double limite = argc > 5 ? std::atof(argv[5]) : 600;
  LimitesDenombrement limites;
  limites.octets = argc > 6 ? static_cast<std::size_t>(std::atof(argv[6]) * 1e9) : memoire_disponible() / 4 * 3;
  std::printf("%u processeurs disponibles, le programme sur un seul ; memoire permise %.1f Go\n",
              processeurs_disponibles(), static_cast<double>(limites.octets) / 1e9);
  std::printf("%6s %10s %12s %8s %10s %9s %8s\n", "M", "temps (s)", "sommes (pic)", "a d =", "tables Mo",
              "RSS Mo", "chiffres");
  for (long M = debut;; M += pas) {
    Donnees d;
    d.P = 1;
    d.Q = 1;
    d.T = type == 1 ? 0 : 1;
    d.m = 1;
    d.M = M;
    Pic pic;
    std::vector<Entier> par_ordre;
    const auto t0 = std::chrono::steady_clock::now();
    const FinDenombrement fin = denombrer(d, {}, limites, &pic, par_ordre);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::size_t chiffres = 0;
    for (const Entier& c : par_ordre) chiffres = std::max(chiffres, c.decimal().size());
    std::printf("%6ld %10.1f %12zu %8lu %10.0f %9.0f %8zu%s\n", M, t, pic.etats, static_cast<unsigned long>(pic.d),
                static_cast<double>(pic.octets) / 1e6, static_cast<double>(u.ru_maxrss) / 1e3, chiffres,
                fin == FinDenombrement::memoire ? "  (memoire depassee)" : "");
    std::fflush(stdout);
    if (fin != FinDenombrement::fini || t > limite) return 0;
  }
}

}  // namespace

}  // namespace egyptiens

using namespace egyptiens;

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "plus_grand") return plus_grand(argc, argv);
  const unsigned tous = processeurs_disponibles();
  for (const Cas& c : tous_les_cas) {
    // Every order at once has no search to compare with: one order after
    // another, the middle ones would take years.
    for (const Voie v : {Voie::recherche, Voie::programme, Voie::choix}) {
      if (c.ordre == 0 && v != Voie::programme) continue;
      benchmark::RegisterBenchmark(nom_de(c, v).c_str(), compter, &c, v)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
    }
  }
  benchmark::Initialize(&argc, argv);
  Releve releve;
  benchmark::RunSpecifiedBenchmarks(&releve);

  std::printf("\n%u processeurs disponibles (la recherche sur tous, le programme sur un)\n", tous);
  std::printf("%-28s %14s %14s %14s %10s  %s\n", "cas", "recherche (s)", "programme (s)", "choix (s)", "rapport",
              "compte");
  for (const Cas& c : tous_les_cas) {
    auto temps = [&](Voie v) {
      const auto i = releve.medianes.find(nom_de(c, v));
      return i == releve.medianes.end() ? -1.0 : i->second;
    };
    const double r = temps(Voie::recherche), p = temps(Voie::programme), ch = temps(Voie::choix);
    const std::string& compte = comptes[nom_de(c, Voie::programme)];
    bool egaux = true;
    for (const Voie v : {Voie::recherche, Voie::choix})
      if (comptes.count(nom_de(c, v)) && comptes[nom_de(c, v)] != compte) egaux = false;
    auto secondes = [](double t) {
      char s[32];
      std::snprintf(s, sizeof s, t < 0 ? "-" : "%.3f", t);
      return std::string(s);
    };
    const std::string rapport = r > 0 && p > 0 ? std::to_string(static_cast<long>(r / p + 0.5)) : "-";
    std::printf("%-28s %14s %14s %14s %10s  %s%s\n", c.nom, secondes(r).c_str(), secondes(p).c_str(),
                secondes(ch).c_str(), rapport.c_str(), compte.c_str(), egaux ? "" : "  COMPTES DIFFERENTS");
  }
  benchmark::Shutdown();
}
