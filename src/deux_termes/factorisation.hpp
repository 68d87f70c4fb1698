// Factorisations of the remainder's denominators along the path of the search.
// The denominator q_k after x_k divides lcm(q_{k-1}, x_k): its primes are those
// of q_{k-1} plus those of the part of x_k prime to q_{k-1}, which is small.
#pragma once

#include <flint/fmpz.h>
#include <flint/flint.h>
#include <flint/fmpz_factor.h>
#include <flint/ulong_extras.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "arithmetique/entier.hpp"
#include "deux_termes/crible.hpp"
#include "deux_termes/divisibilite.hpp"
#include "deux_termes/factorisation_isolee.hpp"

namespace egyptiens {

// Distinct primes with their exponents. The vectors only grow, so a
// factorisation reused from pass to pass allocates nothing once warm.
struct Factorisation {
  std::vector<Entier> premiers;
  std::vector<ulong> exposants;
  std::size_t nombre = 0;  // entries in use

  void vider() { garder(0); }
  // Drops the entries from n on.
  void garder(std::size_t n) {
    nombre = n;
    if (multiples_prets_ > n) multiples_prets_ = n;
  }
  // A word prime: written in place when the entry exists and holds no mpz,
  // as it mostly does once warm; the level above the two-term solver adds
  // several per value.
  void ajouter(ulong p, ulong e) {
    if (nombre < premiers.size() && p <= COEFF_MAX && !COEFF_IS_MPZ(*premiers[nombre].get())) {
      *premiers[nombre].get() = static_cast<fmpz>(p);
      exposants[nombre++] = e;
      return;
    }
    fmpz_set_ui(place(e), p);
  }
  void ajouter(const fmpz* p, ulong e);

  // The test of divisibility by premiers[j], a word, set up on first use and
  // kept with the entry: the level above the two-term solver divides the
  // denominators of all its values by the same primes.
  const Multiple& multiple(std::size_t j) const {
    if (j >= multiples_prets_) preparer(j);
    return multiples_[j];
  }

 private:
  // The next entry, its exponent set to e; the caller writes its prime.
  fmpz* place(ulong e);
  void preparer(std::size_t j) const;

  mutable std::vector<Multiple> multiples_;
  mutable std::size_t multiples_prets_ = 0;
};

class Factoriseur {
 public:
  // Without `patience`, every factorisation runs to its end on the caller.
  explicit Factoriseur(Patience* patience = nullptr);
  ~Factoriseur();
  Factoriseur(const Factoriseur&) = delete;
  Factoriseur& operator=(const Factoriseur&) = delete;

  // f := the factorisation of v >= 1, dividing first by the primes of
  // `connus` and factoring in general only the cofactor that is left. False
  // when that cofactor is too large to factor at a reasonable cost, unless
  // `a_tout_prix`: then it is factored whatever its size, or given up by the
  // patience (false, and `abandonnee()` true until the next call). False
  // also in the rare case where FLINT's sieve needs a scratch file, the
  // current directory cannot take it and no child process can be had; when
  // no scratch directory can be made anywhere for a factorisation
  // `a_tout_prix`, throws Incalculable (Limite::systeme) instead.
  bool factoriser_par(const Entier& v, const Factorisation& connus, Factorisation& f, bool a_tout_prix = false);

  // The same when v = q·x/g: `connus` the whole factorisation of q, x a
  // value the sieve covers, g made of primes of both q and x, as when p/q −
  // 1/x is brought to lowest terms. x's primes come from the sieve and what
  // it leaves, only those of both q and x are divided out of v, and it
  // never fails. With `dans_g`, the exponent in g of each prime of
  // `connus`, not even those: their exponents in v follow.
  void factoriser_par(const Entier& v, const Factorisation& connus, std::uint64_t x, const Crible& crible,
                      Factorisation& f, const std::uint8_t* dans_g = nullptr);

  // f := the factorisation of v >= 1, or false as above.
  bool factoriser(const Entier& v, Factorisation& f, bool a_tout_prix = false);

  bool abandonnee() const { return abandonnee_; }

 private:
  bool factoriser_en_general(bool isoler);
  bool en_general_a_tout_prix(bool isoler, bool a_tout_prix);
  bool factoriser_cofacteur(Factorisation& f, bool a_tout_prix);
  // v a word: f := the primes of `connus` in v; returns the part left.
  static ulong diviser_par(ulong v, const Factorisation& connus, Factorisation& f);
  // x's primes: the sieve's, and at most three past its bound.
  static constexpr unsigned premiers_x_au_plus = Crible::premiers_au_plus + 3;
  unsigned eclater(ulong r, ulong borne, ulong* premiers, ulong* exposants, unsigned n);
  void ajouter_mot(ulong c, Factorisation& f);

  Entier reste_;
  fmpz_factor_t general_;
  n_factor_t mot_;
  flint_rand_t alea_;  // Pollard–Brent's starting points
  Patience* const patience_;
  bool abandonnee_ = false;
  std::string sans_repertoire_;  // why no scratch directory could be made, if none could
};

}  // namespace egyptiens
