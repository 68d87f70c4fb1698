#include "parcours/sonde.hpp"

#include <flint/fmpq.h>

#include <algorithm>
#include <cmath>
#include <utility>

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

// The subtree of a value with `termes` terms left below it holds about
// (1 + q/j)^(termes − 2) nodes (see tirer).
int exposant_passes(std::size_t termes) { return static_cast<int>(termes) - 2; }

// Counts past this stand for "more than can be worked out": ranks drawn
// below it stay within a double, the totals above it become infinite.
constexpr double plus_grand_compte = 1e300;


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

double taille(const Entier& Min, const Entier& Max, unsigned z) {
  if (Max < Min) return 0;
  Entier e = Max - Min;
  fmpz_fdiv_q_ui(e.get(), e.get(), z);
  return std::min(fmpz_get_d(e.get()) + 1, plus_grand_compte);
}

CompteExact::CompteExact(const Donnees& d, std::size_t n, unsigned z, Reglage reglage, const std::atomic<bool>* arret)
    : parcours_(d, n, z, reglage, passes_par_controle), arret_(arret) {}

std::uint64_t CompteExact::compter(const Depart& u) {
  compte_ = 0;
  rien_.clear();
  arrete_ = parcours_.parcourir(u, *this, rien_) == Parcours::Fin::arretee;
  return compte_;
}

bool CompteExact::recevoir(const std::vector<Entier>&, bool) {
  ++compte_;
  return true;
}

bool CompteExact::recevoir_compte(std::uint64_t nombre, const std::vector<Entier>&, bool, const Entier&,
                                  const Entier&) {
  compte_ += nombre;
  return true;
}

Destinataire::Suite CompteExact::controle() {
  return arret_ && arret_->load(std::memory_order_relaxed) ? Suite::arreter : Suite::continuer;
}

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
double Sonde::tirer(double t0, double c, int e, std::mt19937_64& alea, Entier& x) {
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
      const double probabilite = tirer(tete, c - tete, 1, alea, x_);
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
    poids /= tirer(0, c, exposant_passes(n_ - i), alea, x_);
    _fmpq_sub(p_.get(), q_.get(), p_.get(), q_.get(), un().get(), x_.get());
    bornes_apres(d_, p_, q_, n_ - i, x_, Min_, Max_, t_);
    elagage_.borner(p_, q_, n_ - i, Max_, Min_);
  }
  return total;
}

void Sonde::factoriser_racine(const Depart& u) {
  if (u.f_etat != 0) {
    f_etat_ = u.f_etat;
    if (u.f_etat == 1) f_ = u.f;
    return;
  }
  if (f_racine_etat_ == 0 || q_racine_ != u.q) {
    q_racine_ = u.q;
    f_racine_etat_ = facteurs_.factoriser(u.q, f_racine_) ? 1 : -1;
  }
  f_etat_ = f_racine_etat_;
  if (f_etat_ == 1) f_ = f_racine_;
}

void Sonde::commencer(const Depart& u) {
  p_ = u.p;
  q_ = u.q;
  Min_ = u.bas;
  Max_ = u.haut;
  factoriser_racine(u);
  unite_.prefixe.assign(u.prefixe.begin(), u.prefixe.begin() + static_cast<std::ptrdiff_t>(u.b));
}

void Sonde::avancer(std::size_t i) {
  unite_.prefixe.push_back(x_);
  _fmpq_sub(p_.get(), q_.get(), p_.get(), q_.get(), un().get(), x_.get());
  // As the walk does it, from the level above and x's own primes.
  if (f_etat_ == 1) {
    f_etat_ = facteurs_.factoriser_par(q_, f_, f_suivante_) ? 1 : -1;
    std::swap(f_, f_suivante_);
  }
  bornes_apres(d_, p_, q_, n_ - i, x_, Min_, Max_, t_);
  elagage_.borner(p_, q_, n_ - i, Max_, Min_);
}

void Sonde::finir() {
  unite_.b = n_ - 2;
  unite_.p = p_;
  unite_.q = q_;
  unite_.f_etat = f_etat_;
  if (f_etat_ == 1) unite_.f = f_;
}

void Sonde::unite_niveau(double de, double a) {
  fmpz_set_d(t_.get(), de * z_);
  fmpz_add(unite_.bas.get(), bas_.get(), t_.get());
  fmpz_set_d(t_.get(), a * z_);
  fmpz_add(unite_.haut.get(), bas_.get(), t_.get());
}

Tirage Sonde::bloc(const Depart& u, std::mt19937_64& alea, std::uint64_t longueur) {
  if (u.b + 1 >= n_) return {u, 1};
  commencer(u);
  double poids = 1, noeuds = 0;
  std::size_t niveaux = 0;
  for (std::size_t i = u.b; i + 2 < n_; ++i) {
    const double c = valeurs();
    if (c == 0) return {{}, 0, noeuds, niveaux};
    noeuds += poids * c;
    ++niveaux;
    poids /= tirer(0, c, exposant_passes(n_ - i), alea, x_);
    avancer(i);
  }
  const double c = valeurs();
  if (c == 0) return {{}, 0, noeuds, niveaux};
  finir();
  // Each value of level n − 2 is one two-term problem: the blocks are drawn
  // by their number of values, and cut from the top as the walk sieves them.
  std::uniform_real_distribution<double> u01(0, 1);
  const double t = std::min(std::floor(u01(alea) * c), c - 1);
  const double L = static_cast<double>(longueur);
  const double haut = c - 1 - std::floor((c - 1 - t) / L) * L, bas = std::max(0.0, haut - L + 1);
  unite_niveau(bas, haut);
  return {unite_, poids * c / (haut - bas + 1), noeuds, niveaux};
}

void Sonde::decouper(const Depart& u, std::vector<Depart>& pieces) {
  if (u.b + 2 >= n_) return;
  commencer(u);
  const double c = valeurs();
  if (c == 0) return;
  const auto piece = [&]() -> Depart& {
    Depart& v = pieces.emplace_back();
    v.b = u.b;
    v.prefixe = u.prefixe;
    v.p = u.p;
    v.q = u.q;
    v.f_etat = f_etat_;
    if (f_etat_ == 1) v.f = f_;
    return v;
  };
  if (c == 1) {
    x_ = bas_;
    avancer(u.b);
    if (Max_ < Min_) return;
    Depart& v = pieces.emplace_back();
    v.b = u.b + 1;
    v.prefixe = unite_.prefixe;
    v.p = p_;
    v.q = q_;
    v.bas = Min_;
    v.haut = Max_;
    v.f_etat = f_etat_;
    if (f_etat_ == 1) v.f = f_;
    return;
  }
  // Ranks from the smallest value: [2^(k − 1), 2^k) for k from 1, the last
  // one up to the top; made from the top down, exact however long the range.
  constexpr int groupes_au_plus = 48;
  int groupes = 1;
  while (groupes < groupes_au_plus && std::ldexp(1.0, groupes - 1) < c) ++groupes;
  Entier haut = Max_;
  for (int k = groupes - 1; k >= 0; --k) {
    Depart& v = piece();
    v.haut = haut;
    fmpz_set_d(t_.get(), k == 0 ? 0 : std::ldexp(1.0, k - 1) * z_);
    fmpz_add(v.bas.get(), bas_.get(), t_.get());
    fmpz_sub_ui(haut.get(), v.bas.get(), z_);
  }
}

void Sonde::partager(const Depart& u, std::uint64_t k, std::vector<Depart>& pieces) {
  Min_ = u.bas;
  Max_ = u.haut;
  const double c = valeurs();
  if (c == 0) return;
  // Part j ends where (j + 1)·c/k values are used, counted in Entier: c may pass a double's exactness.
  Entier valeurs, fin, haut = u.haut;
  fmpz_sub(valeurs.get(), Max_.get(), bas_.get());
  fmpz_fdiv_q_ui(valeurs.get(), valeurs.get(), z_);
  valeurs += 1;
  if (fmpz_cmp_ui(valeurs.get(), k) < 0) k = fmpz_get_ui(valeurs.get());
  for (std::uint64_t j = 0; j < k; ++j) {
    Depart& v = pieces.emplace_back(u);
    v.haut = haut;
    fmpz_mul_ui(fin.get(), valeurs.get(), j + 1);
    fmpz_fdiv_q_ui(fin.get(), fin.get(), k);
    fmpz_sub_ui(fin.get(), fin.get(), 1);
    fmpz_mul_ui(fin.get(), fin.get(), z_);
    fmpz_sub(v.bas.get(), u.haut.get(), fin.get());
    fmpz_sub_ui(haut.get(), v.bas.get(), z_);
  }
}

Depart ordre_entier(const Donnees& d, std::size_t n) {
  Depart u;
  u.prefixe.resize(1);
  Entier t;
  bornes_premier_niveau(d, n, u.bas, u.haut, t);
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
