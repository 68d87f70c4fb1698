#include "parcours/sonde.hpp"

#include <flint/fmpq.h>

#include <algorithm>
#include <cmath>

#include "parcours/enumeration.hpp"

namespace egyptiens {

namespace {

// The share of every draw spread evenly over a level, whatever the expected
// sizes say: the constraints (minimum, maximum, parity, pruning) bend the
// true sizes away from them, and this keeps any value's weight bounded.
constexpr double part_uniforme = 0.25;
// Levels up to this many values are drawn from the expected size of each.
constexpr double valeurs_pesees = 64;
// The widest ranges of level n − 2 lie under the smallest values of level
// n − 3: this many of them are summed exactly, the rest drawn this often.
constexpr double valeurs_exactes = 8;
constexpr int tirages_avant_deux_termes = 4;

// Counts past this stand for "more than can be worked out": ranks drawn
// below it stay within a double, the totals above it become infinite.
constexpr double plus_grand_compte = 1e300;

double taille(const Entier& Min, const Entier& Max, unsigned z) {
  if (Max < Min) return 0;
  Entier e = Max - Min;
  fmpz_fdiv_q_ui(e.get(), e.get(), z);
  return std::min(fmpz_get_d(e.get()) + 1, plus_grand_compte);
}

// The law of a power (s + s0)^−e on [0, c): its mass on [a, b) in units of
// s0^(1 − e), and the s below which a share u of it lies.
struct Puissance {
  double s0;
  int e;
  double masse(double a, double b) const {
    const double l = std::log1p((b - a) / (a + s0));
    if (e == 1) return l;
    return std::exp((1 - e) * std::log1p(a / s0)) * -std::expm1((1 - e) * l) / (e - 1);
  }
  double quantile(double u, double c) const {
    if (e == 1) return s0 * std::expm1(u * std::log1p(c / s0));
    const double f = -std::expm1((1 - e) * std::log1p(c / s0));
    return s0 * std::exp(std::log1p(-u * f) / (1 - e)) - s0;
  }
};

}  // namespace

Sonde::Sonde(const Donnees& d, std::size_t n, unsigned z, Reglage reglage)
    : d_(d), n_(n), z_(z), mots_(!reglage.grands), elagage_(d, n, reglage.elagage) {}

double Sonde::valeurs() {
  if (Max_ < Min_) return 0;
  fmpz_sub(t_.get(), Max_.get(), Min_.get());
  fmpz_fdiv_q_ui(t_.get(), t_.get(), z_);
  const double c = std::min(fmpz_get_d(t_.get()) + 1, plus_grand_compte);
  fmpz_mul_ui(t_.get(), t_.get(), z_);
  fmpz_sub(bas_.get(), Max_.get(), t_.get());
  return c;
}

// With k terms left below x, the subtree of x holds about (1/r)^(k − 2)
// nodes, r = p/q − 1/x = j/(q·x) with j = p·x − q, which rises by p·z from
// one value to the next from its least, j0 >= 1: the size follows
// (1 + q/j)^(k − 2), and the smallest values, whose remainders are tiny and
// ranges wide, weigh most.
double Sonde::tirer(double t0, double c, std::size_t termes, std::mt19937_64& alea, Entier& x) {
  const int e = static_cast<int>(termes) - 2;
  fmpz_mul(t_.get(), p_.get(), bas_.get());
  fmpz_sub(t_.get(), t_.get(), q_.get());
  const double s0 = std::max(rapport(t_, p_) / z_, 1e-30) + t0;  // j/(p·z) at the first value drawn from
  const double q0 = rapport(q_, p_) / z_;
  std::uniform_real_distribution<double> u01(0, 1);
  double t, probabilite;
  if (!(s0 < 1e250 && q0 < 1e250)) {
    // Past a double's range (numbers of thousands of bits) the sizes are not
    // worked out, and the draw is even.
    t = std::min(std::floor(u01(alea) * c), c - 1);
    probabilite = 1 / c;
  } else {
    const bool uniforme = u01(alea) < part_uniforme;
    double poids;
    if (c <= valeurs_pesees) {
      // Each value's expected size, (1 + q/j)^e, relative to the first's.
      double w[static_cast<int>(valeurs_pesees)], somme = 0;
      const int nb = static_cast<int>(c);
      for (int k = 0; k < nb; ++k) somme += w[k] = std::exp(e * (std::log1p(q0 / (s0 + k)) - std::log1p(q0 / s0)));
      int k = 0;
      if (uniforme) {
        k = std::min(nb - 1, static_cast<int>(u01(alea) * nb));
      } else {
        double reste = u01(alea) * somme;
        while (k + 1 < nb && (reste -= w[k]) >= 0) ++k;
      }
      t = k;
      poids = w[k] / somme;
    } else {
      // Beyond, a power of (s0 + t) drawn by its inverse; the sizes flatten
      // out once j passes q, where the even share covers them.
      const Puissance loi{s0, std::min(e, 3)};
      const double s = uniforme ? u01(alea) * c : loi.quantile(u01(alea), c);
      t = std::clamp(std::floor(s), 0.0, c - 1);
      poids = loi.masse(t, t + 1) / loi.masse(0, c);
    }
    probabilite = part_uniforme / c + (1 - part_uniforme) * poids;
  }
  fmpz_set_d(t_.get(), t0 + t);
  fmpz_mul_ui(t_.get(), t_.get(), z_);
  fmpz_add(x.get(), bas_.get(), t_.get());
  return probabilite;
}

double Sonde::passes_sous(const Entier& p, const Entier& q, const Entier& x) {
  _fmpq_sub(pe_.get(), qe_.get(), p.get(), q.get(), un().get(), x.get());
  bornes_apres(d_, pe_, qe_, 3, x, Mine_, Maxe_, t_);
  elagage_.borner(pe_, qe_, 3, Maxe_, Mine_);
  const double c = taille(Mine_, Maxe_, z_);
  if (c == 0) return 0;
  // The values y up to plus_grand_x_en_mots run on words, as the walk runs
  // them; those above it, the largest, do not.
  double grands = c;
  if (mots_ && pe_.est_mot() && qe_.est_mot()) {
    fmpz_set_ui(t_.get(), plus_grand_x_en_mots(pe_.mot(), qe_.mot()));
    if (t_ >= Maxe_) return c;
    fmpz_sub(t_.get(), Maxe_.get(), t_.get());
    fmpz_sub_ui(t_.get(), t_.get(), 1);
    fmpz_fdiv_q_ui(t_.get(), t_.get(), z_);
    grands = std::min(c, fmpz_get_d(t_.get()) + 1);
  }
  return c + grands * static_cast<double>(passes_par_probleme_grand - 1);
}

double Sonde::niveau_avant_deux_termes(double c, std::mt19937_64& alea) {
  const double tete = std::min(c, valeurs_exactes);
  double somme = 0;
  for (double t = 0; t < tete; ++t) {
    fmpz_set_d(x_.get(), t * z_);
    fmpz_add(x_.get(), x_.get(), bas_.get());
    somme += passes_sous(p_, q_, x_);
  }
  if (c > tete) {
    double tires = 0;
    for (int k = 0; k < tirages_avant_deux_termes; ++k) {
      const double probabilite = tirer(tete, c - tete, 3, alea, x_);
      tires += passes_sous(p_, q_, x_) / probabilite;
    }
    somme += tires / tirages_avant_deux_termes;
  }
  return somme;
}

double Sonde::passes(const Depart& u, std::mt19937_64& alea) {
  p_ = u.p;
  q_ = u.q;
  Min_ = u.bas;
  Max_ = u.haut;
  double poids = 1, total = 0;
  for (std::size_t i = u.b; i + 2 <= n_; ++i) {
    const double c = valeurs();
    if (c == 0) break;
    total += poids * c;
    if (i + 2 == n_) break;  // the two-term solve settles the last two levels
    if (i + 3 == n_) {
      total += poids * niveau_avant_deux_termes(c, alea);
      break;
    }
    poids /= tirer(0, c, n_ - i, alea, x_);
    _fmpq_sub(p_.get(), q_.get(), p_.get(), q_.get(), un().get(), x_.get());
    bornes_apres(d_, p_, q_, n_ - i, x_, Min_, Max_, t_);
    elagage_.borner(p_, q_, n_ - i, Max_, Min_);
  }
  return total;
}

Depart ordre_entier(const Donnees& d, std::size_t n) {
  Depart u;
  u.prefixe.resize(1);
  Entier t;
  bornes_du_reste(d, d.P, d.Q, n, u.bas, u.haut, t);
  if (u.bas < d.m) u.bas = d.m;
  u.p = d.P;
  u.q = d.Q;
  return u;
}

Depart sous_prefixe(const Donnees& d, std::size_t n, const std::vector<long>& prefixe) {
  Depart u;
  u.b = prefixe.size() + 1;
  u.prefixe.resize(1);
  u.p = d.P;
  u.q = d.Q;
  for (const long x : prefixe) {
    u.prefixe.emplace_back(x);
    _fmpq_sub(u.p.get(), u.q.get(), u.p.get(), u.q.get(), un().get(), Entier(x).get());
  }
  Entier t;
  bornes_apres(d, u.p, u.q, n - prefixe.size(), u.prefixe.back(), u.bas, u.haut, t);
  return u;
}

}  // namespace egyptiens
