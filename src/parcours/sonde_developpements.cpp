// The probe of the number of expansions. Above level n − 3 a value is drawn
// by the expected size of its subtree, as for the work. The last two levels
// above the two-term solver decide the spread: there the expansions gather
// on the values whose remainder has a small numerator once in lowest terms,
// which a law on j = p·x − q cannot see (20 times the level's count for one
// draw at level n − 2 under 2, 3, 7, 43, 1807 of 1/1 in order 8, against 2.2
// this way). So each of those levels is cut in two strata: the values whose
// j divides q², listed from the divisors of q² and drawn by their weights,
// and the others, drawn from the law, one in `candidats` kept by the weight
// its remainder earns (a resampling that stays unbiased: see
// tirer_hors_strate).
#include <flint/fmpq.h>

#include <algorithm>
#include <cmath>

#include "parcours/sonde.hpp"

namespace egyptiens {

namespace {

// The share of a stratum's draws spread evenly over its values.
constexpr double part_uniforme_strate = 0.25;
// q² with more divisors than this is not listed: the other stratum then
// covers the whole level.
constexpr double diviseurs_au_plus = 1 << 15;
// Values drawn from the law for each one kept.
constexpr int candidats = 32;
// A level n − 2 this small is counted whole.
constexpr double compte_entier = 16;
// Level n − 2: its stratum counted whole up to this size, else this many of
// its values drawn; this many drawn from the rest.
constexpr std::size_t strate_entiere = 4;
constexpr int tirages_strate = 2, tirages_reste = 4;
// Level n − 3: the chance that its value is drawn in the stratum.
constexpr double part_strate = 0.5;
// The weights (τ/j')^a: a two-term problem whose remainder has numerator j'
// and a denominator whose square has τ divisors holds about τ/j' pairs; three
// terms gather more where both are large (measured under 2, 3, 7, 43 of 1/1
// in order 8: the spread of one draw 0.35 with 1.5, 0.93 with 0).
constexpr double a_dernier = 1, a_avant_dernier = 1.5;
// Levels above: the law of the subtree's size, (1 + q/j)^e.
int exposant(std::size_t termes) { return std::max(1, static_cast<int>(termes) - 2); }
// Stratums of level n − 3 kept per thread.
constexpr std::size_t strates_gardees = 16;

}  // namespace

double Sonde::developpements(const Depart& u, std::mt19937_64& alea, CompteExact& compte) {
  if (u.b + 1 >= n_) return static_cast<double>(compte.compter(u));
  commencer(u);
  double poids = 1;
  for (std::size_t i = u.b; i + 2 < n_; ++i) {
    const double c = valeurs();
    if (c == 0) return 0;
    if (i + 3 == n_) {
      const double w = tirer_avant_dernier(c, alea);
      if (w == 0) return 0;
      poids *= w;
    } else {
      poids /= tirer(0, c, exposant(n_ - i), alea, x_);
    }
    avancer(i);
  }
  const double c = valeurs();
  if (c == 0) return 0;
  finir();
  return poids * dernier_niveau(c, alea, compte);
}

double Sonde::cible(const Entier& x, double a, bool avec_tau) {
  fmpz_mul(j_.get(), p_.get(), x.get());
  fmpz_sub(j_.get(), j_.get(), q_.get());
  fmpz_mul(r_.get(), q_.get(), x.get());
  fmpz_gcd(g_.get(), j_.get(), r_.get());
  double tau = 1;
  if (avec_tau && f_etat_ == 1) {
    fmpz_divexact(r_.get(), r_.get(), g_.get());
    if (facteurs_.factoriser_par(r_, f_, f_suivante_))
      for (std::size_t l = 0; l < f_suivante_.nombre; ++l) tau *= 2 * static_cast<double>(f_suivante_.exposants[l]) + 1;
  }
  // Far past a double's range the weight is only kept positive: the even
  // share draws such values anyway.
  const double w = std::pow(tau / rapport(j_, g_), a);
  return std::isfinite(w) && w > 1e-300 ? w : 1e-300;
}

void Sonde::lister_strate(Strate& s, double a, bool avec_tau) {
  s.p = p_;
  s.q = q_;
  s.Min = Min_;
  s.Max = Max_;
  s.x.clear();
  s.cumul.clear();
  s.listee = false;
  s.complete = false;
  if (f_etat_ != 1) return;
  double tau = 1;
  for (std::size_t l = 0; l < f_.nombre; ++l) tau *= 2 * static_cast<double>(f_.exposants[l]) + 1;
  if (tau > diviseurs_au_plus) return;
  s.listee = true;
  fmpz_mul(s.q2.get(), q_.get(), q_.get());
  diviseurs_.resize(1);
  diviseurs_[0] = 1;
  for (std::size_t l = 0; l < f_.nombre; ++l) {
    const std::size_t avant = diviseurs_.size();
    Entier puissance = 1;
    for (ulong k = 0; k < 2 * f_.exposants[l]; ++k) {
      puissance *= f_.premiers[l];
      for (std::size_t t = 0; t < avant; ++t) diviseurs_.push_back(diviseurs_[t] * puissance);
    }
  }
  // j from p·Min − q to p·Max − q, x = (j + q)/p on the level's grid.
  Entier bas, haut, x;
  fmpz_mul(bas.get(), p_.get(), Min_.get());
  bas -= q_;
  fmpz_mul(haut.get(), p_.get(), Max_.get());
  haut -= q_;
  for (const Entier& j : diviseurs_) {
    if (j < bas || j > haut) continue;
    fmpz_add(x.get(), j.get(), q_.get());
    if (!fmpz_divisible(x.get(), p_.get())) continue;
    fmpz_divexact(x.get(), x.get(), p_.get());
    fmpz_sub(t_.get(), x.get(), bas_.get());
    if (fmpz_fdiv_ui(t_.get(), z_) != 0) continue;
    s.x.push_back(x);
  }
  // In the order of the values, not of the divisors: the same level reached
  // by another path lists its primes in another order, and a stratum kept
  // must draw as one listed anew, or the figures would depend on which
  // thread ran which probe.
  std::sort(s.x.begin(), s.x.end());
  double somme = 0;
  for (const Entier& v : s.x) somme += s.cumul.emplace_back(cible(v, a, avec_tau));
  const double nombre = static_cast<double>(s.x.size());
  double cumul = 0;
  for (double& w : s.cumul) w = cumul += part_uniforme_strate / nombre + (1 - part_uniforme_strate) * w / somme;
  s.complete = nombre == taille(Min_, Max_, z_);
}

const Sonde::Strate& Sonde::strate_gardee(double a) {
  for (const Strate& s : gardees_)
    if (s.p == p_ && s.q == q_ && s.Min == Min_ && s.Max == Max_) return s;
  if (gardees_.size() < strates_gardees) gardees_.emplace_back();
  Strate& s = gardees_[prochaine_gardee_++ % gardees_.size()];
  lister_strate(s, a, true);
  return s;
}

void Sonde::tirer_dans_strate(const Strate& s, int nombre, std::mt19937_64& alea) {
  std::uniform_real_distribution<double> u01(0, 1);
  const double total = s.cumul.back();
  for (int k = 0; k < nombre; ++k) {
    const auto i = static_cast<std::size_t>(std::min<std::ptrdiff_t>(
        std::upper_bound(s.cumul.begin(), s.cumul.end(), u01(alea) * total) - s.cumul.begin(),
        static_cast<std::ptrdiff_t>(s.cumul.size()) - 1));
    const double probabilite = (s.cumul[i] - (i > 0 ? s.cumul[i - 1] : 0)) / total;
    choix_.push_back({s.x[i], 1 / probabilite});
  }
}

// A resampling: M values drawn from the law L, each given ρ = w/L (w its
// target weight, 0 for a value of the stratum), one kept with probability
// ρ/Σρ and weighed (Σρ/M)/w. Over the M draws and the choice, f times that
// weight has the expectation of the mean of f/L over the draws, outside the
// stratum: the sum of f over the rest of the level, whatever the targets.
void Sonde::tirer_hors_strate(const Strate& s, double c, double a, int nombre, std::mt19937_64& alea) {
  candidats_.resize(candidats);
  double somme = 0;
  for (Candidat& k : candidats_) {
    const double probabilite = tirer(0, c, 1, alea, k.x);
    k.w = cible(k.x, a, true);
    k.rho = s.listee && fmpz_divisible(s.q2.get(), j_.get()) ? 0 : k.w / probabilite;
    somme += k.rho;
  }
  if (somme == 0) return;
  std::uniform_real_distribution<double> u01(0, 1);
  for (int n = 0; n < nombre; ++n) {
    double reste = u01(alea) * somme;
    std::size_t i = 0;
    while (i + 1 < candidats_.size() && (candidats_[i].rho == 0 || (reste -= candidats_[i].rho) >= 0)) ++i;
    while (candidats_[i].rho == 0) --i;  // rounding past the last one with a weight
    choix_.push_back({candidats_[i].x, somme / candidats / candidats_[i].w});
  }
}

double Sonde::tirer_avant_dernier(double c, std::mt19937_64& alea) {
  const Strate& s = strate_gardee(a_avant_dernier);
  const double dans = s.x.empty() ? 0 : s.complete ? 1 : part_strate;
  std::uniform_real_distribution<double> u01(0, 1);
  choix_.clear();
  const bool strate = u01(alea) < dans;
  if (strate)
    tirer_dans_strate(s, 1, alea);
  else
    tirer_hors_strate(s, c, a_avant_dernier, 1, alea);
  if (choix_.empty()) return 0;
  x_ = choix_[0].x;
  return choix_[0].poids / (strate ? dans : 1 - dans);
}

double Sonde::dernier_niveau(double c, std::mt19937_64& alea, CompteExact& compte) {
  const auto compter = [&](const Entier& x) {
    unite_.bas = x;
    unite_.haut = x;
    return static_cast<double>(compte.compter(unite_));
  };
  if (c <= compte_entier) {
    unite_niveau(0, c - 1);
    return static_cast<double>(compte.compter(unite_));
  }
  // Listed anew: level n − 3 above it is drawn from millions of values.
  lister_strate(strate_, a_dernier, false);
  double somme = 0;
  choix_.clear();
  if (strate_.x.size() <= strate_entiere) {
    for (const Entier& x : strate_.x) somme += compter(x);
  } else {
    tirer_dans_strate(strate_, tirages_strate, alea);
    for (const Choix& k : choix_) somme += compter(k.x) * k.poids / tirages_strate;
  }
  if (strate_.complete) return somme;
  choix_.clear();
  tirer_hors_strate(strate_, c, a_dernier, tirages_reste, alea);
  for (const Choix& k : choix_) somme += compter(k.x) * k.poids / tirages_reste;
  return somme;
}

}  // namespace egyptiens
