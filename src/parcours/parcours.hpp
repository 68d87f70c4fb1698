// The search of one unit of an order: a prefix x[1..b−1] of fixed
// denominators, the values of level b from `haut` down to `bas`, and every
// subtree under them, in the order of the level loop. The single-threaded
// search runs the whole order as one unit; the threads of the parallel search
// run many, and a unit can stop at a clean point and hand the rest of its
// work back as units of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "arithmetique/entier.hpp"
#include "calcul/donnees.hpp"
#include "deux_termes/crible.hpp"
#include "deux_termes/deux_termes.hpp"
#include "deux_termes/factorisation.hpp"
#include "parcours/elagage.hpp"

namespace egyptiens {

// A unit of level b = n − 1 is a range of a of the two-term problem under
// its prefix.
struct Depart {
  std::size_t b = 1;
  std::vector<Entier> prefixe;  // x[1..b−1] at indexes 1 to b − 1
  Entier haut, bas;             // haut ≡ bas (mod z), bas within the level's bounds
  Entier p, q;                  // the remainder once the prefix is fixed, in lowest terms
  Factorisation f;              // of q, when f_etat is 1
  int f_etat = 0;               // 1 known, −1 too costly to find, 0 not tried
};

// Passes between two checks of a unit by its sink: a few hundred passes are a
// fraction of a millisecond, often enough to stop or hand work out promptly.
constexpr unsigned passes_par_controle = 256;

// What a node costs in the measure of work the estimate of the work left
// counts in, per method: one pass for a node above level n − 2 or a two-term
// problem on machine words, this many for a two-term problem past them
// (bench_sondes sous, one core: 1.0 to 1.4 us a pass under x1 = 3, 4, 5 of
// 1/1 in order 9, which pose none in 5 s; 4.4, 7.8 and 13.6 us a problem
// under 2, 3, 7, 47, 395, 779731 and 2, 3, 7, 43, 1807, 3263443 or 3263447,
// their windows met in the middle on two words, their values sieved to
// their square roots). The probes (parcours/sonde) weigh the values of level
// n − 2 alike; a method that settles three terms at once would set its own
// cost here and there.
constexpr std::uint64_t passes_par_probleme_grand = 7;

// The largest value of level n − 2 that runs on words below the remainder
// p/q of the level above, both words: p·x and 2·q·x within COEFF_MAX keep
// the new remainder, the bounds of level n − 1 and all the two-term solver
// needs in words.
inline std::uint64_t plus_grand_x_en_mots(std::uint64_t p, std::uint64_t q) {
  return static_cast<std::uint64_t>(COEFF_MAX) / std::max(p, 2 * q);
}

// Where the expansions of a unit go, and who decides when it stops.
class Destinataire {
 public:
  enum class Suite { continuer, couper, arreter };
  // An expansion, x[1..n]; `prefixe_neuf` when x[1..n−2] differ from those
  // of the expansion before. False stops the unit.
  virtual bool recevoir(const std::vector<Entier>& x, bool prefixe_neuf) = 0;
  // How many expansions in a row the sink takes from here on as one count;
  // below 2, each goes to recevoir.
  virtual std::uint64_t en_bloc() = 0;
  // `nombre` expansions in a row, from 2 to what en_bloc allowed, that share
  // x[1..n−2]: the first is x, the last x with x[n−1], x[n] = a_fin, b_fin.
  // False stops the unit.
  virtual bool recevoir_compte(std::uint64_t nombre, const std::vector<Entier>& x, bool prefixe_neuf,
                               const Entier& a_fin, const Entier& b_fin) = 0;
  // Every `periode` passes, and now and then inside a long trial of the
  // two-term solver: points where the unit can be cut.
  virtual Suite controle() = 0;
  // How many units a cut should hand on at least: past the levels that have
  // values left, a level's range is split to make up the number.
  virtual unsigned morceaux() const { return 1; }
  // Every few milliseconds while a factorisation that may take seconds runs:
  // false gives it up and stops the unit.
  virtual bool patienter() { return true; }

 protected:
  ~Destinataire() = default;
};

class Parcours final : public Receveur, private Patience {
 public:
  enum class Fin { epuisee, coupee, arretee };

  // Throws std::bad_alloc when the per-level data of order n do not fit.
  Parcours(const Donnees& d, std::size_t n, unsigned z, Reglage reglage, unsigned periode);

  // Runs the unit. When the sink cuts it, `suite` receives the rest of its
  // work as units, in the order of the search.
  Fin parcourir(const Depart& depart, Destinataire& destinataire, std::vector<Depart>& suite);

  // The denominators of the unit being run: x[1] for the progress.
  const std::vector<Entier>& x() const { return x_; }
  // Passes of the last unit run: its nodes from level b down to depth n − 2,
  // those of level n − 2 on fmpz weighed by passes_par_probleme_grand.
  std::uint64_t passes() const { return passes_; }

  struct Niveau {
    Entier p, q;  // remainder once x[1..k] are fixed, in lowest terms
    Factorisation f;
    int etat = 0;  // factorisation of q: 0 not tried, 1 in f, -1 too costly
  };

 private:
  bool pas();
  void bornes(std::size_t i);
  bool bornes_deux_mots(std::size_t i);
  void fixer(std::size_t j);
  bool reduire_par_facteurs();
  void preparer_niveau();
  bool reculer();
  bool deux_termes(std::size_t i, const Entier& Min, const Entier& Max);
  bool resoudre(std::size_t i, bool factoriser_q);
  bool en_mots() const;
  bool passes_mot(unsigned& avant_controle);
  bool recevoir() override;
  bool continuer() override;
  bool patienter() override { return destinataire_->patienter(); }
  bool factoriser(std::size_t j, bool a_tout_prix);
  bool cribler(std::size_t j);
  void decouper(std::size_t profond, const Entier& haut, std::vector<Depart>& suite);
  void unites(std::size_t l, const Entier& haut, unsigned pieces, std::vector<Depart>& suite);

  const Donnees& d_;
  const std::size_t n_;
  const unsigned z_;
  const unsigned periode_;
  const bool compter_;  // the pairs of a problem are offered to the sink as a count
  const bool mots_;     // level n − 2 may run on words (not when the solver is held to fmpz)
  const std::int64_t M_mot_;  // d.M, or the largest word when there is none or it is past 63 bits
  std::vector<Niveau> niveaux_;  // depths 0 to n − 2
  std::vector<Entier> x_, Min_, Max_;
  std::size_t b_ = 1, i_ = 0;
  std::uint64_t passes_ = 0;
  Destinataire* destinataire_ = nullptr;
  Fin fin_ = Fin::epuisee;  // how the unit ends once a pass says it is over
  bool prefixe_neuf_ = true;  // x[1..n−2] changed since the last expansion
  // The remainder at depth n − 2 is left to passes_mot, not in niveaux_.
  bool en_mots_ = false;
  DeuxTermes solveur_;
  Elagage elagage_;
  Factoriseur facteurs_;
  std::optional<Crible> crible_;  // absent: each new remainder's denominator by trial division
  std::uint64_t valeur_crible_ = 0;
  std::uint64_t libres_ = 0;       // while a problem is counted: what the sink takes as one count
  // What reduire_par_facteurs divided the remainder at depth n − 2 by, 0
  // when it did not or past a word, and the exponent there of each prime of
  // the remainder above.
  std::uint64_t g_ = 0;
  std::vector<std::uint8_t> dans_g_;
  Entier t_, valeurs_, a_fin_, b_fin_;
};

// Copies an expansion x[1..n] into y, the prefix x[1..n−2] only when it is new.
inline void copier_developpement(const std::vector<Entier>& x, bool prefixe_neuf, std::vector<Entier>& y) {
  const std::size_t n = x.size() - 2;
  for (std::size_t j = prefixe_neuf || n < 2 ? 1 : n - 1; j <= n; ++j) y[j] = x[j];
}

// The last expansion of a count into y, the prefix only when it is new.
inline void copier_dernier(const std::vector<Entier>& x, bool prefixe_neuf, const Entier& a_fin, const Entier& b_fin,
                           std::vector<Entier>& y) {
  const std::size_t n = x.size() - 2;
  copier_developpement(x, prefixe_neuf, y);
  y[n - 1] = a_fin;
  y[n] = b_fin;
}

// Memory the fast search keeps per level, on top of the four arrays of an order.
inline std::size_t octets_rapides_par_niveau() { return sizeof(Parcours::Niveau) + 3 * sizeof(Entier); }

}  // namespace egyptiens
