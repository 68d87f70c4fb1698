// The last two denominators at once. 1/a + 1/b = p/q exactly when
// (p·a − q)(p·b − q) = q², so the pairs come from the divisors u of q² with
// u ≡ −q (mod p); when the range of a is short, trying each a is cheaper.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "arithmetique/entier.hpp"
#include "calcul/donnees.hpp"
#include "deux_termes/factorisation.hpp"

// How the solver picks its method: by cost (what users get), or always the
// same one: trying the range, the divisors of the window one by one, or
// meeting in the middle; and the general path even for word-sized values.
// All but the first are for tests.
enum class Strategie { choix, essais, diviseurs, rencontre };

struct Reglage {
  Strategie strategie = Strategie::choix;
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

// Takes each pair as the solver finds it, in a and b; false stops the search.
// A long trial of the range, or of a long window of divisors, also asks now
// and then whether to go on: false stops it there too, and the solver keeps
// the value of a it had reached.
class Receveur {
 public:
  virtual bool recevoir() = 0;
  virtual bool continuer() { return true; }

 protected:
  ~Receveur() = default;
};

// Values of a a long trial tries between two questions, about a millisecond;
// a window with more divisors than that is listed in pieces, with a question
// between two.
constexpr std::uint64_t essais_par_question = 1 << 16;

class DeuxTermes {
 public:
  // A q below 2^62 has at most 15 distinct primes (2·3·…·53 passes 2^64).
  static constexpr std::size_t premiers_par_mot = 15;

  // `questions`: values of a tried between two questions to the receiver.
  explicit DeuxTermes(Reglage reglage = {}, std::uint64_t questions = essais_par_question)
      : reglage_(reglage), questions_(questions) {}

  // Poses p/q = 1/a + 1/b for a from Max down to Min in steps of z, where
  // q/p < Min <= Max <= 2q/p and Min ≡ Max (mod z); b must be at least
  // a + d.T, of d's parity and at most d.M when that is not 0. The arguments
  // must outlive resoudre. True when factoring q is worth its cost.
  bool poser(const Entier& p, const Entier& q, const Entier& Min, const Entier& Max, const Donnees& d,
             unsigned z);
  // The same on values already in words, all below 2^62, for the caller to
  // hand over only when the reglage does not ask for the general path.
  bool poser_mot(std::uint64_t p, std::uint64_t q, std::uint64_t Min, std::uint64_t Max, const Donnees& d,
                 unsigned z);

  // True when the posed range is longer than any factoring of q could take:
  // q is then to be factored whatever its size.
  bool factoriser_a_tout_prix() const;

  // Hands the pairs of the posed problem to `receveur`, in decreasing order
  // of a, writing each into a and b first; f is the factorisation of q, or
  // null when it is not at hand. False when the receiver stopped it.
  bool resoudre(const Factorisation* f, Entier& a, Entier& b, Receveur& receveur);

  // After the receiver stopped the solver by its answer to a question: the
  // largest value of a not yet done, on the grid of Max and at least Min.
  const Entier& reprise() const { return reprise_; }
  // During compter: the pairs counted so far.
  std::uint64_t comptees() const { return nombre_; }

  // The pairs of the posed problem counted instead of handed over: their
  // number into `nombre` and, when there is one, the first and the last that
  // resoudre would give into a, b and a_fin, b_fin. False when the receiver
  // stopped a long trial of the range.
  bool compter(const Factorisation* f, std::uint64_t& nombre, Entier& a, Entier& b, Entier& a_fin, Entier& b_fin,
               Receveur& receveur);

 private:
  using u64 = std::uint64_t;
  __extension__ typedef unsigned __int128 u128;

  bool choisir() const;
  bool trouver(const Factorisation* f, Entier& a, Entier& b, Receveur& receveur);
  bool diviseurs_moins_chers(const Factorisation& f);
  void etroit_mot();
  void etroit_grand(const Entier& p, const Entier& q, const Entier& Min, const Entier& Max);

  // essayer_* and diviseurs_* return false when the receiver stopped the search.
  bool essayer_mot();
  bool diviseurs_mot(const Factorisation& f);
  bool fenetre_mot(bool rencontre);
  void generer_mot(std::size_t i, u64 u);
  void rencontre_mot();
  template <class V>
  void rencontre_groupes(u64 q_a, u64 q_b, std::vector<V>& betas);
  bool convient_mot(u64 a, u128 b) const;
  bool emettre_mot(u64 a, u128 b);
  void noter_mot(u64 a, u128 b);
  void compter_diviseurs_mot();
  bool forme_close_mot();
  void plus_grand_mot(std::size_t i, u64 u, u64& meilleur) const;

  bool essayer_grand();
  bool diviseurs_grand(const Factorisation& f);
  void generer_grand(std::size_t i);
  bool convient_grand();
  bool emettre_grand(const Entier& a, const Entier& b);

  Reglage reglage_;
  std::uint64_t questions_;
  const Donnees* d_ = nullptr;
  unsigned z_ = 1;
  bool mot_ = false;
  std::uint64_t valeurs_ = 0;  // number of values of a in the range, saturated
  Entier reprise_;
  Entier* a_sortie_ = nullptr;
  Entier* b_sortie_ = nullptr;
  Receveur* receveur_ = nullptr;
  // compter: the pairs are tallied, the first and last kept.
  bool compte_ = false;
  std::uint64_t nombre_ = 0;
  Entier* a_fin_ = nullptr;
  Entier* b_fin_ = nullptr;
  u64 a_premier_ = 0, a_dernier_ = 0;
  u128 b_premier_ = 0, b_dernier_ = 0;

  // Word path: q < 2^62, so q² and every b fit in 128 bits.
  u64 p_ = 0, q_ = 0, min_ = 0, max_ = 0, bas_ = 0, haut_ = 0;
  u128 M_ = 0;  // 0: no maximum within reach
  std::vector<u64> premiers_mot_;
  std::vector<unsigned> puissances_;  // exponent of each prime in q²
  std::vector<u128> produits_mot_;    // products of the prime powers from i on, saturated
  std::vector<u64> seuils_, plafonds_;
  // Closed form: each prime's exponent in S spans this many steps above its lowest.
  std::vector<unsigned> etendues_;
  std::vector<u64> alphas_, cles_alpha_, betas_, cles_beta_;
  std::vector<u128> grands_betas_;  // the β' when q_B passes 2^32
  std::vector<u64> presents_;       // a bit per residue, all clear between problems
  // What the cost estimate found for the problem's divisors: τ(q²), whether
  // they meet in the middle, and then its two groups of primes.
  u64 tau_ = 0;
  bool rencontre_ = false;
  int groupes_[premiers_par_mot];
  u64 tau_a_ = 0, tau_b_ = 0;
  std::vector<std::int32_t> table_, suivant_;
  std::vector<u64> filtre_;
  Multiple multiple_p_;
  std::vector<u64> diviseurs_mot_;  // those of the window with u ≡ −q (mod p)
  std::vector<std::pair<u64, u128>> paires_mot_;

  // General path over fmpz.
  const Entier *p_g_ = nullptr, *q_g_ = nullptr, *min_g_ = nullptr, *max_g_ = nullptr;
  Entier q2_, a_, b_, t_, s_, bas_g_, haut_g_, min_etroit_g_;
  std::vector<Entier> premiers_g_, produits_g_, pile_, diviseurs_g_;
  std::size_t nb_diviseurs_g_ = 0;
  std::vector<Entier> a_g_, b_g_;  // pairs kept by the divisors, in ordre_
  std::vector<std::size_t> ordre_;
};
