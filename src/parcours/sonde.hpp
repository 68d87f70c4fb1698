// Random probes into the subtree of a unit (Knuth's estimator for backtrack
// trees): one path from the unit's first level down, each level's value drawn
// with a probability that follows the size its subtree is expected to have,
// and what is met on the way weighed by the inverse of those probabilities.
// Three measures: the passes of the walk, for the estimate of the work left
// and for plans, the last level above the two-term solver summed from closed
// forms where its ranges are widest; the expansions, values of that level
// counted exactly by the walk itself; and a block of that level drawn for the
// walk to be timed on. And the cut of a unit into pieces that cover it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "arithmetique/entier.hpp"
#include "calcul/donnees.hpp"
#include "deux_termes/deux_termes.hpp"
#include "deux_termes/factorisation.hpp"
#include "parcours/elagage.hpp"
#include "parcours/parcours.hpp"

namespace egyptiens {

// The expansions of a unit, counted exactly by the walk of the search on the
// caller's thread. `arret`, when set, stops a count at its next check: it is
// then partial, and arrete() says so.
class CompteExact final : private Destinataire {
 public:
  CompteExact(const Donnees& d, std::size_t n, unsigned z, Reglage reglage, const std::atomic<bool>* arret = nullptr);
  std::uint64_t compter(const Depart& u);
  bool arrete() const { return arrete_; }
  // Of the last unit counted, as the walk counts them.
  std::uint64_t passes() const { return parcours_.passes(); }

 private:
  bool recevoir(const std::vector<Entier>&, bool) override;
  std::uint64_t en_bloc() override { return ~std::uint64_t{0}; }
  bool recevoir_compte(std::uint64_t nombre, const std::vector<Entier>&, bool, const Entier&, const Entier&) override;
  Suite controle() override;
  bool patienter() override { return controle() == Suite::continuer; }

  Parcours parcours_;
  const std::atomic<bool>* arret_;
  std::uint64_t compte_ = 0;
  bool arrete_ = false;
  std::vector<Depart> rien_;
};

// A unit drawn by a probe, and the inverse of its probability.
struct Tirage {
  Depart unite;
  double poids = 0;  // 0: the path met an empty level, nothing to walk
  // The nodes above the block the walk of the unit visits, estimated, and the
  // levels the probe went down to find them.
  double noeuds = 0;
  std::size_t niveaux = 0;
};

class Sonde {
 public:
  Sonde(const Donnees& d, std::size_t n, unsigned z, Reglage reglage);

  // One estimate of the passes the unit takes (its nodes from level b down to
  // depth n − 2): unbiased, however skewed its tree.
  double passes(const Depart& u, std::mt19937_64& alea);

  // The passes of level n − 2 under x at level n − 3, the remainder above x
  // being p/q: the closed form the probes sum, its values weighed as the walk
  // weighs them (passes_par_probleme_grand past machine words), exact.
  double passes_sous(const Entier& p, const Entier& q, const Entier& x);

  // One estimate of the number of expansions of the unit, unbiased: a path
  // drawn down to level n − 2, the last two levels in strata (see below),
  // and the values chosen at level n − 2 counted by `compte`, the walk
  // itself. A unit of level n − 1 is counted whole.
  double developpements(const Depart& u, std::mt19937_64& alea, CompteExact& compte);

  // The unit cut into smaller ones that cover it exactly, in the walk's order
  // (larger values first): a single value becomes the whole level below it
  // (nothing when that level is empty), a range its smallest value, the
  // next, the next two, four, eight and so on, since the smallest hold the
  // largest subtrees. Units of level n − 2 and below are not cut (none).
  void decouper(const Depart& u, std::vector<Depart>& pieces);
  // The unit's range in k parts of about as many values each, the larger
  // values first (fewer parts when it has fewer values).
  void partager(const Depart& u, std::uint64_t k, std::vector<Depart>& pieces);

  // A block of at most `longueur` consecutive values of level n − 2, as the
  // walk meets them from the top, with the path above it: the walk of the
  // block, timed and weighed, plus the nodes above it at what a node of the
  // path cost the probe, estimates the walk of the unit. A unit of level
  // n − 1 is its own block.
  Tirage bloc(const Depart& u, std::mt19937_64& alea, std::uint64_t longueur);

 private:
  // Values of the level from Max_ down to Min_ by steps of z; its smallest in bas_.
  double valeurs();
  // Draws the rank t among the c values of the level from bas_ + t0·z up, the
  // remainder above being p_/q_, with a law that follows (1 + q/j)^e,
  // j = p·x − q; x = bas_ + (t0 + t)·z. Returns the probability of t.
  double tirer(double t0, double c, int e, std::mt19937_64& alea, Entier& x);
  // The values of level n − 2 under the whole level n − 3 now in Min_..Max_,
  // estimated: exact under its widest ranges, drawn over the others.
  double niveau_avant_deux_termes(double c, std::mt19937_64& alea);
  // A probe's path: from the unit's level (commencer), each value x_ drawn
  // fixed (avancer, at level i) down to level n − 2, whose range is then in
  // Min_..Max_ and its prefix, remainder and factorisation in unite_ (finir).
  void commencer(const Depart& u);
  void avancer(std::size_t i);
  void finir();
  // The factorisation of the remainder at the unit's root, kept from one
  // probe to the next of the same unit.
  void factoriser_racine(const Depart& u);
  // unite_ over the values of level n − 2 from bas_ + de·z to bas_ + a·z.
  void unite_niveau(double de, double a);

  // The count's probe, at the last two levels above the two-term solver
  // (sonde_developpements.cpp): the values x whose j = p·x − q divides q²,
  // where the remainders' numerators fall the most and the expansions
  // gather, listed with their weights (a stratum), and the others drawn
  // from the level's law, one in `candidats` kept by its weight.
  struct Strate {
    Entier p, q, Min, Max;      // the level it lists
    Entier q2;                  // q², whose divisors j are the stratum's
    bool listee = false;        // false: empty, q not factored or q² with too many divisors
    std::vector<Entier> x;
    std::vector<double> cumul;  // the weights, summed from the first
    bool complete = false;      // every value of the level is in it
  };
  struct Choix {
    Entier x;
    double poids = 0;  // f(x)·poids, averaged over the choices, estimates the sum
  };
  // The stratum of the level now in Min_..Max_, empty when q is not
  // factored or q² has too many divisors; weighed by (τ/j')^a, j' the
  // numerator of the remainder in lowest terms and τ the number of divisors
  // of the square of its denominator (not worked out when `avec_tau` is false).
  void lister_strate(Strate& s, double a, bool avec_tau);
  // The stratum of this level kept from an earlier probe, else listed anew.
  const Strate& strate_gardee(double a);
  // `nombre` values of the stratum drawn by their weights, a share evenly.
  void tirer_dans_strate(const Strate& s, int nombre, std::mt19937_64& alea);
  // `nombre` values of the level (c values) outside the stratum, from
  // candidates drawn by its law, each kept by the weight (τ/j')^a over its
  // probability.
  void tirer_hors_strate(const Strate& s, double c, double a, int nombre, std::mt19937_64& alea);
  // (τ/j')^a for x at the level now in Min_..Max_; j_ holds p·x − q after.
  double cible(const Entier& x, double a, bool avec_tau);
  // The level n − 3: one value drawn, its weight returned (0: none).
  double tirer_avant_dernier(double c, std::mt19937_64& alea);
  // The level n − 2: the expansions under it estimated.
  double dernier_niveau(double c, std::mt19937_64& alea, CompteExact& compte);

  const Donnees& d_;
  const std::size_t n_;
  const unsigned z_;
  const bool mots_;  // level n − 2 may run on words
  Elagage elagage_;
  Entier p_, q_, x_, Min_, Max_, bas_, t_;
  Entier pe_, qe_, Mine_, Maxe_;  // the level below a value of level n − 3
  Factoriseur facteurs_;
  Factorisation f_, f_suivante_;  // of q_, and of the next level's on the path
  int f_etat_ = 0;
  Entier q_racine_;  // the denominator whose factorisation f_racine_ holds
  Factorisation f_racine_;
  int f_racine_etat_ = 0;
  Depart unite_;  // what a probe hands to the walk
  Entier q2_, j_, g_, r_;
  std::vector<Entier> diviseurs_;
  Strate strate_;                 // of level n − 2, listed anew each probe
  std::vector<Strate> gardees_;   // of level n − 3, whose level above recurs from probe to probe
  std::size_t prochaine_gardee_ = 0;
  std::vector<Choix> choix_;
  struct Candidat {
    Entier x;
    double w = 0, rho = 0;  // its target, and the target over its probability
  };
  std::vector<Candidat> candidats_;
};

// The number of values from Min to Max by steps of z, as a double (counts
// past 10^300 stand for more than can be worked out).
double taille(const Entier& Min, const Entier& Max, unsigned z);

// The whole order n of d as one unit, with no prefix: where probes from the
// root start.
Depart ordre_entier(const Donnees& d, std::size_t n);

// The level after x1 ... xk of d's order n as one unit over its whole range:
// where the benchmarks and tests of a deep branch start.
Depart sous_prefixe(const Donnees& d, std::size_t n, const std::vector<long>& prefixe);

}  // namespace egyptiens
