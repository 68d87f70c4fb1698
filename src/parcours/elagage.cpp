// The smallest sum of k terms under the maximum is 1/M' + 1/(M' − T) + ...
// over k terms (k/M' under Type 1). Its exact form grows with k, so it is kept
// exact only while its denominator stays small; further terms add 1/E each.
// The products of the largest values are kept while they stay small too.
#include "parcours/elagage.hpp"

#include <flint/fmpq.h>

namespace egyptiens {

namespace {

// Past these sizes the exact sums cost more than they cut, and a remainder's
// denominator hardly ever passes the product.
constexpr flint_bitcnt_t bits_exacts = 256;
constexpr flint_bitcnt_t bits_produits = 4096;
constexpr std::size_t termes_tabules = 64;

void vider(const Entier& Max, Entier& Min) {
  Min = Max;
  Min += 1;
}

}  // namespace

Elagage::Elagage(const Donnees& d, std::size_t n, bool actif) : d_(d) {
  num_.emplace_back(0);
  den_.emplace_back(1);
  produits_.emplace_back(1);
  if (!actif || d.M == 0) return;
  Mp_ = d.M;
  if (mauvaise_parite(d, Mp_)) Mp_ -= 1;
  if (Mp_ < 1) return;  // no value allowed: every level is empty already
  actif_ = true;
  // Distinct values, even under Type 1, for the lcm.
  a_ = Mp_;
  for (std::size_t t = 1; t < n && t <= termes_tabules && a_ >= 1; ++t) {
    if (fmpz_bits(produits_.back().get()) + fmpz_bits(a_.get()) > bits_produits) break;
    produits_.push_back(produits_.back() * a_);
    a_ -= d.Parite == 0 ? 1 : 2;
  }
  if (produits_.size() > 2 && fmpz_abs_fits_ui(produits_[2].get())) produit_deux_ = fmpz_get_ui(produits_[2].get());
  if (d.T != 0) {
    a_ = Mp_;
    a_ -= d.T;
    if (fmpz_fits_si(a_.get())) max_deux_ = fmpz_get_si(a_.get());
  }
  E_ = Mp_;
  if (d.T == 0) return;  // k/M' needs no table
  for (std::size_t k = 1; k < n && k <= termes_tabules && E_ >= 1; ++k) {
    if (k > 1 && fmpz_bits(den_.back().get()) + fmpz_bits(E_.get()) > bits_exacts) break;
    _fmpq_add(N_.get(), D_.get(), num_.back().get(), den_.back().get(), un().get(), E_.get());
    num_.push_back(N_);
    den_.push_back(D_);
    E_ -= d.T;
  }
}

void Elagage::somme(std::size_t k, const Entier*& N, const Entier*& D) {
  const std::size_t k0 = num_.size() - 1;
  if (k <= k0) {
    N = &num_[k];
    D = &den_[k];
    return;
  }
  if (k0 == 0) {
    fmpz_set_ui(N_.get(), k);
    D = &E_;
  } else {  // S_k0 + (k − k0)/E
    fmpz_mul(N_.get(), num_[k0].get(), E_.get());
    fmpz_addmul_ui(N_.get(), den_[k0].get(), k - k0);
    fmpz_mul(D_.get(), den_[k0].get(), E_.get());
    D = &D_;
  }
  N = &N_;
}

void Elagage::borner_actif(const Entier& p, const Entier& q, std::size_t termes, Entier& Max, Entier& Min) {
  if (termes < produits_.size() && q > produits_[termes]) return vider(Max, Min);
  // The other values lie above this one by (termes − 1)·T at least.
  if (d_.T != 0) {
    fmpz_set_ui(a_.get(), termes - 1);
    fmpz_mul_ui(a_.get(), a_.get(), d_.T);
    fmpz_sub(a_.get(), Mp_.get(), a_.get());
    if (a_ < Max) {
      Max = a_;
      if (Max < Min) return;
    }
  }
  // The others sum to at least N/D, so 1/x <= p/q − N/D: x >= qD/(pD − qN).
  // That also leaves the level empty when p/q is below the smallest sum of
  // all its terms. With two terms the solver does it from b <= M itself.
  if (termes == 2) return;
  const Entier *N, *D;
  somme(termes - 1, N, D);
  fmpz_mul(a_.get(), p.get(), D->get());
  fmpz_submul(a_.get(), q.get(), N->get());
  if (a_.signe() <= 0) return vider(Max, Min);
  fmpz_mul(b_.get(), q.get(), D->get());
  fmpz_cdiv_q(b_.get(), b_.get(), a_.get());
  if (b_ > Min) {
    Min = b_;
    if (mauvaise_parite(d_, Min)) Min += 1;
  }
}

}  // namespace egyptiens
