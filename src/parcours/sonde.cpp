#include "parcours/sonde.hpp"

#include <flint/fmpq.h>

#include <cmath>

#include "parcours/enumeration.hpp"

namespace egyptiens {

namespace {

// Values of a level from Max down to Min by steps of z, as a double.
double taille(const Entier& Min, const Entier& Max, unsigned z) {
  if (Max < Min) return 0;
  Entier e = Max - Min;
  fmpz_fdiv_q_ui(e.get(), e.get(), z);
  return fmpz_get_d(e.get()) + 1;
}

}  // namespace

Sonde::Sonde(const Donnees& d, std::size_t n, unsigned z, Reglage reglage)
    : d_(d), n_(n), z_(z), elagage_(d, n, reglage.elagage) {}

void Sonde::choisir(double c, const Entier& Max, std::mt19937_64& alea, Entier& x) {
  const double rang = std::floor(std::uniform_real_distribution<double>(0, c)(alea));
  fmpz_set_d(t_.get(), std::fmin(rang, c - 1));
  fmpz_mul_ui(t_.get(), t_.get(), z_);
  fmpz_sub(x.get(), Max.get(), t_.get());
}

double Sonde::passes(const Depart& u, std::mt19937_64& alea) {
  p_ = u.p;
  q_ = u.q;
  Min_ = u.bas;
  Max_ = u.haut;
  double poids = 1, total = 0;
  for (std::size_t i = u.b; i + 2 <= n_; ++i) {
    const double c = taille(Min_, Max_, z_);
    if (c == 0) break;
    poids *= c;
    total += poids;
    if (i + 2 == n_) break;  // the two-term solve settles the last two levels
    choisir(c, Max_, alea, x_);
    _fmpq_sub(p_.get(), q_.get(), p_.get(), q_.get(), un().get(), x_.get());
    bornes_apres(d_, p_, q_, n_ - i, x_, Min_, Max_, t_);
    elagage_.borner(p_, q_, n_ - i, Max_, Min_);
  }
  return total;
}

}  // namespace egyptiens
