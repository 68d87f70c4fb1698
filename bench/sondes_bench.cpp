// The passes of a whole order estimated from the root by the probes of
// the estimate of the work left, in batches with a fixed seed: the mean, its
// standard error and the spread of the batches' means, beside the passes a
// real walk takes where the order is small enough to walk. This is how the
// order-9 figure of the README is made and checked.
// Usage: bench_sondes [0 to skip walking order 8, minutes on one thread]
//        bench_sondes sous N x1 ... xk: only the cost of a pass under
//        x1 ... xk of 1/1 in order N, for a profile of that branch
//        bench_sondes fenetres N x1 ... x(N-3): the cost of a value of level
//        N − 2 across its range under x1 ... of 1/1 in order N
//        bench_sondes valeurs EPSILON L N x1 ... x(N-3): L values of that level
//        from M·(1 + EPSILON) walked, or its whole range when L is 0, with
//        the expansions they hold: a fixed walk, for two builds compared in
//        one run or for callgrind
//        bench_sondes developpements N MINIMUM SONDES [EXACT [x1 ... xk]]: the
//        count's probes (seed 7) of 1/1 in order N from the root, or under
//        x1 ... xk: the spread of one probe and its cost, against EXACT
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

#include <flint/fmpq.h>

#include "parcours/enumeration.hpp"
#include "parcours/parcours.hpp"
#include "parcours/sonde.hpp"

namespace egyptiens {

namespace {

// Counts, and stops the walk once its time is up.
class SansCoupe final : public Destinataire {
 public:
  explicit SansCoupe(double secondes = 1e9)
      : fin_(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                    std::chrono::duration<double>(secondes))) {}
  bool recevoir(const std::vector<Entier>&, bool) override {
    ++developpements;
    return true;
  }
  std::uint64_t en_bloc() override { return 1u << 30; }
  bool recevoir_compte(std::uint64_t nombre, const std::vector<Entier>&, bool, const Entier&, const Entier&) override {
    developpements += nombre;
    return true;
  }
  Suite controle() override { return std::chrono::steady_clock::now() < fin_ ? Suite::continuer : Suite::arreter; }

  std::uint64_t developpements = 0;

 private:
  std::chrono::steady_clock::time_point fin_;
};

// The walk's data for P/Q in order n, x1 at least `minimum`, counted.
Donnees donnees_de(long P, long Q, long n, long minimum = 0) {
  Donnees d;
  d.P = P;
  d.Q = Q;
  d.n = n;
  d.m = minimum;
  d.K = -1;
  return d;
}

// The CPU cost of a pass under a prefix of 1/1 in order n, or under x1 of 1/N
// in order 4, from a walk of a few seconds on this thread (the passes on fmpz
// weighed as the estimate weighs them): the branch 2, 3, 7, 43, 1807 of order
// 9 of 1/1 is 1/3263442 in order 4, where the numbers pass machine words.
void cout_par_passe(long P, long Q, std::size_t n, const std::vector<long>& prefixe, double secondes) {
  Donnees d = donnees_de(P, Q, static_cast<long>(n));
  Depart u = sous_prefixe(d, n, std::vector<long>(prefixe.begin(), prefixe.end() - 1));
  u.haut = prefixe.back();
  u.bas = prefixe.back();
  Parcours parcours(d, n, 1, Reglage{.compter = true}, passes_par_controle);
  SansCoupe destinataire(secondes);
  std::vector<Depart> rien;
  const std::clock_t debut = std::clock();
  parcours.parcourir(u, destinataire, rien);
  const double cpu = static_cast<double>(std::clock() - debut) / CLOCKS_PER_SEC;
  std::printf("%ld/%ld ordre %zu sous", P, Q, n);
  for (long x : prefixe) std::printf(" %ld", x);
  std::printf(" : %llu passes en %.1f s de CPU, %.2f us par passe\n", static_cast<unsigned long long>(parcours.passes()),
              cpu, 1e6 * cpu / static_cast<double>(parcours.passes()));
  std::fflush(stdout);
}

// The CPU cost of a value of level n − 2 under a prefix of 1/1 in order n,
// where that level runs over (M, 3M] with M = 1/remainder: windows at
// M·(1 + ε) for ε from 10^-6 to 2, each walked for about a second. Near M the
// two-term ranges are wide and solved by divisors, near 3M narrow and tried:
// a walk from the top, as cout_par_passe times it, sees only the latter. The
// sum of the windows' costs over the level, piecewise linear in log ε,
// against the same number of values at the top's cost.
void cout_par_fenetre(std::size_t n, const std::vector<long>& prefixe) {
  Donnees d = donnees_de(1, 1, static_cast<long>(n));
  const Depart u = sous_prefixe(d, n, prefixe);
  const double M = fmpz_get_d(u.q.get()) / fmpz_get_d(u.p.get());
  std::printf("1/1 ordre %zu sous", n);
  for (long x : prefixe) std::printf(" %ld", x);
  std::printf(" : le niveau %zu sur (M, 3M], M = %s/%s\n", n - 2, u.q.decimal().c_str(), u.p.decimal().c_str());
  const std::vector<double> epsilons = {1e-6, 1e-4, 1e-2, 0.3, 1.0, 1.5, 1.9, 2.0};
  std::vector<double> couts;
  for (const double e : epsilons) {
    double cpu = 0, valeurs = 0;
    std::uint64_t passes = 0;
    bool arrete = false;
    for (long longueur = 1; cpu < 0.5 && !arrete && longueur <= (1L << 22); longueur *= 4) {
      Depart v = u;
      fmpz_set_d(v.bas.get(), M * (1 + e) - (e >= 2 ? static_cast<double>(longueur) : 0));
      v.haut = v.bas + Entier(longueur - 1);
      Parcours parcours(d, n, 1, Reglage{.compter = true}, passes_par_controle);
      SansCoupe destinataire(20);
      std::vector<Depart> rien;
      const std::clock_t debut = std::clock();
      arrete = parcours.parcourir(v, destinataire, rien) == Parcours::Fin::arretee;
      cpu = static_cast<double>(std::clock() - debut) / CLOCKS_PER_SEC;
      passes = parcours.passes();
      // Stopped by the time, the values done: each one's problem past words weighs its passes.
      valeurs = arrete ? std::max(1.0, static_cast<double>(passes / passes_par_probleme_grand)) : longueur;
    }
    couts.push_back(1e6 * cpu / valeurs);
    std::printf("  epsilon %-7.1e : %10.1f us par valeur, %.3f us par passe, %.0f valeurs%s\n", e, couts.back(),
                1e6 * cpu / static_cast<double>(passes), valeurs, arrete ? " (arrete au bout de 20 s)" : "");
  }
  // Values below the first window cost about what it does.
  double somme = couts[0] * epsilons[0];
  for (std::size_t j = 1; j < epsilons.size(); ++j) somme += (couts[j - 1] + couts[j]) / 2 * (epsilons[j] - epsilons[j - 1]);
  std::printf("  tout le niveau : %.3g s de CPU, %.2f fois le cout du haut\n", somme * M / 1e6,
              somme / (couts.back() * 2));
  std::fflush(stdout);
}

// L values of level n − 2 under a prefix of 1/1 in order n from M·(1 + ε)
// (the last L of the level for ε >= 2, as above), or the whole level for L =
// 0: the CPU per value and the expansions found, which two builds must agree on.
void valeurs_fixes(double e, long longueur, std::size_t n, const std::vector<long>& prefixe) {
  Donnees d = donnees_de(1, 1, static_cast<long>(n));
  Depart v = sous_prefixe(d, n, prefixe);
  if (longueur > 0) {
    const double M = fmpz_get_d(v.q.get()) / fmpz_get_d(v.p.get());
    fmpz_set_d(v.bas.get(), M * (1 + e) - (e >= 2 ? static_cast<double>(longueur) : 0));
    v.haut = v.bas + Entier(longueur - 1);
  }
  const Entier valeurs = v.haut - v.bas + Entier(1);
  Parcours parcours(d, n, 1, Reglage{.compter = true}, passes_par_controle);
  SansCoupe destinataire;
  std::vector<Depart> rien;
  const std::clock_t debut = std::clock();
  parcours.parcourir(v, destinataire, rien);
  const double cpu = static_cast<double>(std::clock() - debut) / CLOCKS_PER_SEC;
  std::printf("1/1 ordre %zu sous", n);
  for (long x : prefixe) std::printf(" %ld", x);
  std::printf(" : %s valeurs depuis %s, %llu developpements, %.2f s de CPU, %.3f us par valeur\n",
              valeurs.decimal().c_str(), v.bas.decimal().c_str(),
              static_cast<unsigned long long>(destinataire.developpements), cpu,
              1e6 * cpu / fmpz_get_d(valeurs.get()));
  std::fflush(stdout);
}

void estimer(long P, long Q, long n_ordre, long minimum, int lots, int par_lot, bool marcher) {
  Donnees d = donnees_de(P, Q, n_ordre, minimum);
  const std::size_t n = static_cast<std::size_t>(n_ordre);
  const Depart u = ordre_entier(d, n);
  Sonde sonde(d, n, 1, Reglage{});
  const unsigned graine = 7;
  std::mt19937_64 alea(graine);
  std::vector<double> moyennes;
  double somme = 0, carres = 0;
  const auto debut = std::chrono::steady_clock::now();
  for (int l = 0; l < lots; ++l) {
    double s = 0;
    for (int j = 0; j < par_lot; ++j) {
      const double v = sonde.passes(u, alea);
      s += v;
      somme += v;
      carres += v * v;
    }
    moyennes.push_back(s / par_lot);
  }
  const double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  const double total = static_cast<double>(lots) * par_lot;
  const double moyenne = somme / total;
  const double erreur = std::sqrt(std::max(0.0, carres / total - moyenne * moyenne) / total);
  double bas = moyennes[0], haut = moyennes[0];
  for (double m : moyennes) bas = std::fmin(bas, m), haut = std::fmax(haut, m);
  std::printf("%ld/%ld ordre %ld minimum %ld : %.0f sondes (graine %u, %.2f s), %.4g passes, erreur type %.1f %%, "
              "lots de %d : %.4g a %.4g",
              P, Q, n_ordre, minimum, total, graine, secondes, moyenne, 100 * erreur / moyenne, par_lot, bas, haut);
  if (marcher) {
    Parcours parcours(d, n, 1, Reglage{.compter = true}, passes_par_controle);
    SansCoupe destinataire;
    std::vector<Depart> rien;
    parcours.parcourir(u, destinataire, rien);
    std::printf(" ; parcours reel : %llu passes (%+.1f %%)", static_cast<unsigned long long>(parcours.passes()),
                100 * (moyenne / static_cast<double>(parcours.passes()) - 1));
  }
  std::printf("\n");
  std::fflush(stdout);
}

// The expansions of a whole order estimated from the root by `sondes`
// probes (seed 7): the mean, its standard error, the spread of one probe
// and its cost, against the exact count when it is known.
void developpements(long P, long Q, long n_ordre, long minimum, long sondes, double exact,
                    const std::vector<long>& sous = {}) {
  Donnees d = donnees_de(P, Q, n_ordre, minimum);
  const std::size_t n = static_cast<std::size_t>(n_ordre);
  const Depart u = sous.empty() ? ordre_entier(d, n) : sous_prefixe(d, n, sous);
  Sonde sonde(d, n, 1, Reglage{});
  CompteExact compte(d, n, 1, Reglage{});
  std::mt19937_64 alea(7);
  double somme = 0, carres = 0;
  const std::clock_t debut = std::clock();
  for (long j = 0; j < sondes; ++j) {
    const double v = sonde.developpements(u, alea, compte);
    somme += v;
    carres += v * v;
  }
  const double cpu = static_cast<double>(std::clock() - debut) / CLOCKS_PER_SEC;
  const double total = static_cast<double>(sondes), moyenne = somme / total;
  const double ecart = std::sqrt(std::max(0.0, carres / total - moyenne * moyenne));
  std::printf("%ld/%ld ordre %ld minimum %ld : %ld sondes en %.1f s (%.1f us chacune), %.5g developpements, "
              "erreur type %.2f %%, ecart d'une sonde %.2f fois le compte",
              P, Q, n_ordre, minimum, sondes, cpu, 1e6 * cpu / total, moyenne, 100 * ecart / std::sqrt(total) / moyenne,
              ecart / moyenne);
  if (exact > 0) std::printf(" ; exact %.0f (%+.2f %%, %.1f erreurs type)", exact, 100 * (moyenne / exact - 1),
                             (moyenne - exact) / (ecart / std::sqrt(total)));
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

}  // namespace egyptiens

int main(int argc, char** argv) {
  using namespace egyptiens;
  if (argc >= 6 && std::string_view(argv[1]) == "valeurs") {
    std::vector<long> prefixe;
    for (int j = 5; j < argc; ++j) prefixe.push_back(std::atol(argv[j]));
    valeurs_fixes(std::atof(argv[2]), std::atol(argv[3]), static_cast<std::size_t>(std::atol(argv[4])), prefixe);
    return 0;
  }
  if (argc >= 4) {
    const std::string_view mode = argv[1];
    const auto n = static_cast<std::size_t>(std::atol(argv[2]));
    std::vector<long> prefixe;
    for (int j = 3; j < argc; ++j) prefixe.push_back(std::atol(argv[j]));
    if (mode == "fenetres") cout_par_fenetre(n, prefixe);
    if (mode == "sous") cout_par_passe(1, 1, n, prefixe, 5);
    if (mode == "developpements") {
      const long sondes = argc >= 5 ? std::atol(argv[4]) : 100000;
      std::vector<long> sous;
      for (int j = 6; j < argc; ++j) sous.push_back(std::atol(argv[j]));
      developpements(1, 1, static_cast<long>(n), prefixe[0], sondes, argc >= 6 ? std::atof(argv[5]) : 0, sous);
    }
    if (mode == "fenetres" || mode == "sous" || mode == "developpements") return 0;
  }
  // Order 8 is walked too unless told otherwise: it takes minutes on one thread.
  const bool ordre8 = argc < 2 || std::atoi(argv[1]) != 0;
  estimer(1, 1, 7, 1, 10, 2000, true);
  estimer(1, 1, 8, 1, 10, 20000, ordre8);
  estimer(1, 1, 8, 3, 10, 20000, false);
  estimer(1, 1, 9, 3, 10, 20000, false);
  estimer(1, 1, 9, 1, 20, 50000, false);
  // The ladder, walked, and the branch 2, 3, 7, 43, 1807 of order 9.
  for (long N : {500, 1000}) estimer(1, N, 4, 1, 10, 2000, true);
  for (long N : {2000, 4000}) estimer(1, N, 4, 1, 10, 2000, false);
  estimer(1, 3263442, 4, 1, 10, 2000, false);
  for (long N : {4000L, 3263442L})
    for (long t : {1L, 2L, 10L, N / 10, N}) cout_par_passe(1, N, 4, {N + t}, 5);
  cout_par_passe(1, 1, 9, {2, 3, 7, 43, 1807, 3263443}, 5);
  cout_par_passe(1, 1, 9, {2, 3, 7, 43, 1807, 3263447}, 5);
  cout_par_passe(1, 1, 9, {2, 3, 7, 43, 1811}, 5);
  cout_par_passe(1, 1, 9, {2, 3, 7, 47}, 5);
  cout_par_passe(1, 1, 9, {2, 3, 11}, 5);
  cout_par_passe(1, 1, 9, {3}, 5);
  return 0;
}
