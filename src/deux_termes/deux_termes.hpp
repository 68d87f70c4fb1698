// The last two denominators at once. 1/a + 1/b = p/q exactly when
// (p·a − q)(p·b − q) = q², so the pairs come from the divisors u of q² with
// u ≡ −q (mod p); when the range of a is short, trying each a is cheaper.
// DeuxTermes poses the problem and picks, by cost, among the strategies of
// the files beside it: essais, fenetre, rencontre, repertoire, forme_close,
// grands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arithmetique/entier.hpp"
#include "calcul/donnees.hpp"
#include "deux_termes/factorisation.hpp"
#include "deux_termes/fenetre.hpp"
#include "deux_termes/grands.hpp"
#include "deux_termes/probleme_mot.hpp"
#include "deux_termes/rencontre.hpp"
#include "deux_termes/repertoire.hpp"
#include "deux_termes/sortie.hpp"

namespace egyptiens {

// How the solver picks its method: by cost (what users get), or always the
// same one: trying the range, the divisors of the window one by one,
// meeting in the middle, or looking the filed divisors of the level's
// remainder up wherever they serve (the meeting elsewhere); and the general
// path even for word-sized values. All but the first are for tests.
enum class Strategie { choix, essais, diviseurs, rencontre, repertoire };

struct Reglage {
  Strategie strategie = Strategie::choix;
  // Every problem on fmpz, two-word shortcuts included; only in tests.
  bool grands = false;
  // Pruning by the maximum; off only in tests and benchmarks that measure it.
  bool elagage = true;
  // Counting the pairs of a problem when the sink takes them as a count; off
  // only in benchmarks that measure what counting gains.
  bool compter = true;
  // The values of the level above it sieved for their small primes; off
  // only in benchmarks that measure it.
  bool crible = true;
};

class DeuxTermes {
 public:
  static constexpr std::size_t premiers_par_mot = premiers_mot_au_plus;

  // `questions`: values of a tried between two questions to the receiver;
  // `par_morceau`: divisors of a window on two words held at a time, tiny
  // only in tests (0: the default).
  explicit DeuxTermes(Reglage reglage = {}, std::uint64_t questions = essais_par_question,
                      std::size_t par_morceau = 0)
      : reglage_(reglage), sortie_(questions), grands_(!reglage.grands, par_morceau) {}

  // Poses p/q = 1/a + 1/b for a from Max down to Min in steps of z, where
  // q/p < Min <= Max <= 2q/p and Min ≡ Max (mod z); b must be at least
  // a + d.T, of d's parity and at most d.M when that is not 0. The arguments
  // must outlive resoudre. g, when p/q is p'/q' − 1/x for the remainder
  // p'/q' of the last preparer_niveau: what (p'x − q')/(q'x) was divided by
  // (0: not known; a hint, checked where it serves). True when factoring q
  // is worth its cost.
  bool poser(const Entier& p, const Entier& q, const Entier& Min, const Entier& Max, const Donnees& d,
             unsigned z, std::uint64_t g = 0);
  // The same on values already in words, all below 2^62, for the caller to
  // hand over only when the reglage does not ask for the general path.
  bool poser_mot(std::uint64_t p, std::uint64_t q, std::uint64_t Min, std::uint64_t Max, const Donnees& d,
                 unsigned z, std::uint64_t g = 0);

  // Whether a level of `valeurs` values x above the solver is long enough to
  // repay filing the divisors its problems share; then preparer_niveau,
  // with p/q' the remainder above the level (p = 0 when past a word) and f
  // the factorisation of q': each q = q'·x/g keeps most of q''s primes.
  // A level that is not (or that runs on words) has oublier_niveau instead.
  bool niveau_long(std::uint64_t valeurs) const;
  void preparer_niveau(const Factorisation& f, std::uint64_t p) { repertoire_.preparer(f, p); }
  void oublier_niveau() { repertoire_.oublier(); }

  // True when the posed range is longer than any factoring of q could take:
  // q is then to be factored whatever its size.
  bool factoriser_a_tout_prix() const;

  // Hands the pairs of the posed problem to `receveur`, in decreasing order
  // of a, writing each into a and b first; f is the factorisation of q, or
  // null when it is not at hand. False when the receiver stopped it.
  bool resoudre(const Factorisation* f, Entier& a, Entier& b, Receveur& receveur);

  // After the receiver stopped the solver by its answer to a question: the
  // largest value of a not yet done, on the grid of Max and at least Min.
  const Entier& reprise() const { return sortie_.reprise; }
  // During compter: the pairs counted so far.
  std::uint64_t comptees() const { return sortie_.nombre; }

  // The pairs of the posed problem counted instead of handed over: their
  // number into `nombre` and, when there is one, the first and the last that
  // resoudre would give into a, b and a_fin, b_fin. False when the receiver
  // stopped a long trial of the range.
  bool compter(const Factorisation* f, std::uint64_t& nombre, Entier& a, Entier& b, Entier& a_fin, Entier& b_fin,
               Receveur& receveur);

 private:
  bool choisir() const;
  bool trouver(const Factorisation* f, Entier& a, Entier& b, Receveur& receveur);
  bool diviseurs_moins_chers(const Factorisation& f);
  void etroit_mot();

  Reglage reglage_;
  bool mot_ = false;
  std::uint64_t valeurs_ = 0;  // number of values of a in the range, saturated
  std::uint64_t g_ = 0;        // poser's hint
  ProblemeMot probleme_;
  Sortie sortie_;
  // What the cost estimate found for the problem's divisors: τ(q²), and
  // whether they meet in the middle, split by rencontre_, or are looked up
  // in repertoire_.
  std::uint64_t tau_ = 0;
  bool par_rencontre_ = false, par_repertoire_ = false;
  Rencontre rencontre_;
  Repertoire repertoire_;
  Fenetre fenetre_;
  Grands grands_;
};

}  // namespace egyptiens
