// The level loop of one unit down to depth n − 2, where the two-term solver
// settles the last two denominators at once. Each level keeps its remainder
// (one subtraction per value, no give-back) and, when asked, the
// factorisation of its denominator, which the level below reuses.
#include "parcours/parcours.hpp"

#include <algorithm>

#include "parcours/enumeration.hpp"

Parcours::Parcours(const Donnees& d, std::size_t n, unsigned z, Reglage reglage, unsigned periode)
    : d_(d),
      n_(n),
      z_(z),
      periode_(periode),
      compter_(reglage.compter),
      niveaux_(n >= 3 ? n - 1 : 1),
      x_(n + 2),
      Min_(n + 2),
      Max_(n + 2),
      solveur_(reglage),
      elagage_(d, n, reglage.elagage),
      crible_(reglage.crible ? std::optional<Crible>(std::in_place) : std::nullopt) {}

Parcours::Fin Parcours::parcourir(const Depart& depart, Puits& puits, std::vector<Depart>& suite) {
  puits_ = &puits;
  arrete_ = false;
  prefixe_neuf_ = true;
  b_ = depart.b;
  for (std::size_t l = 1; l < b_; ++l) x_[l] = depart.prefixe[l];
  Niveau& racine = niveaux_[b_ - 1];
  racine.p = depart.p;
  racine.q = depart.q;
  racine.etat = depart.f_etat;
  if (depart.f_etat == 1) racine.f = depart.f;
  Min_[b_] = depart.bas;
  Max_[b_] = depart.haut;
  if (n_ == 2) {
    // The whole order is one two-term problem on level 1.
    return deux_termes(0, depart.bas, depart.haut) ? Fin::epuisee : Fin::arretee;
  }
  x_[b_] = depart.haut;
  i_ = b_;
  fixer(b_);
  // A unit is only asked after a pass, so every unit gets somewhere.
  for (unsigned avant_controle = periode_;;) {
    if (!pas()) return arrete_ ? Fin::arretee : Fin::epuisee;
    if (--avant_controle == 0) {
      avant_controle = periode_;
      const Puits::Suite s = puits.controle();
      if (s == Puits::Suite::arreter) return Fin::arretee;
      if (s == Puits::Suite::couper) {
        decouper(suite);
        return Fin::coupee;
      }
    }
  }
}

// One pass at depth i: descend, or settle the last two levels, then step
// back. False when the unit is over.
bool Parcours::pas() {
  const std::size_t i = i_;
  bornes(i);
  if (Max_[i + 1] >= Min_[i + 1]) {
    if (i + 1 < n_ - 1) {
      x_[i + 1] = Max_[i + 1];
      i_ = i + 1;
      fixer(i + 1);
      return true;
    }
    if (!deux_termes(i, Min_[i + 1], Max_[i + 1])) {
      arrete_ = true;
      return false;
    }
  }
  return reculer();
}

// Bounds of level i + 1 from the remainder at depth i.
void Parcours::bornes(std::size_t i) {
  const Niveau& v = niveaux_[i];
  bornes_apres(d_, v.p, v.q, n_ - i, x_[i], Min_[i + 1], Max_[i + 1], t_);
  elagage_.borner(v.p, v.q, n_ - i, Max_[i + 1], Min_[i + 1]);
}

// x[j] has a new value: its remainder follows from the level above.
void Parcours::fixer(std::size_t j) {
  Niveau& v = niveaux_[j];
  const Niveau& haut = niveaux_[j - 1];
  _fmpq_sub(v.p.get(), v.q.get(), haut.p.get(), haut.q.get(), un().get(), x_[j].get());
  v.etat = 0;
  prefixe_neuf_ = true;
}

// The next smaller value of the deepest level of the unit that has one.
// False when level b is used up.
bool Parcours::reculer() {
  for (std::size_t i = i_; i >= b_; --i) {
    if (x_[i] > Min_[i]) {
      x_[i] -= z_;
      i_ = i;
      fixer(i);
      return true;
    }
  }
  i_ = b_ - 1;
  return false;
}

// Level i + 1 = n − 1 and level n, from the remainder at depth i. False
// when the sink stopped the unit.
bool Parcours::deux_termes(std::size_t i, const Entier& Min, const Entier& Max) {
  const Niveau& v = niveaux_[i];
  const Factorisation* f = nullptr;
  if (solveur_.poser(v.p, v.q, Min, Max, d_, z_) && factoriser(i, solveur_.factoriser_a_tout_prix()))
    f = &niveaux_[i].f;
  const std::uint64_t libres = compter_ ? puits_->en_bloc() : 0;
  if (libres >= 2) {
    // Counted; listed after all when a line to show falls inside the count.
    std::uint64_t nombre = 0;
    if (!solveur_.compter(f, nombre, x_[n_ - 1], x_[n_], a_fin_, b_fin_, *this)) return false;
    if (nombre == 0) return true;
    if (nombre == 1) return recevoir();
    if (nombre <= libres) {
      const bool neuf = prefixe_neuf_;
      prefixe_neuf_ = false;
      return puits_->recevoir_compte(nombre, x_, neuf, a_fin_, b_fin_);
    }
  }
  return solveur_.resoudre(f, x_[n_ - 1], x_[n_], *this);
}

// An expansion: x[n − 1] and x[n] are in place.
bool Parcours::recevoir() {
  const bool neuf = prefixe_neuf_;
  prefixe_neuf_ = false;
  return puits_->recevoir(x_, neuf);
}

// The factorisation of the denominator at depth j, from the one above; the
// unit's first level has no level above and is factored whole. `a_tout_prix`
// also retries one found too costly before.
bool Parcours::factoriser(std::size_t j, bool a_tout_prix) {
  Niveau& v = niveaux_[j];
  if (v.etat == 0 || (v.etat == -1 && a_tout_prix)) {
    bool ok;
    if (j + 1 == b_)
      ok = facteurs_.factoriser(v.q, v.f, a_tout_prix);
    else if (!factoriser(j - 1, a_tout_prix))
      ok = false;
    else if (j + 2 == n_ && crible_ && cribler(j))
      ok = facteurs_.factoriser_par(v.q, niveaux_[j - 1].f, valeur_crible_, crible_.value(), v.f, a_tout_prix);
    else
      ok = facteurs_.factoriser_par(v.q, niveaux_[j - 1].f, v.f, a_tout_prix);
    v.etat = ok ? 1 : -1;
  }
  return v.etat == 1;
}

// Whether the sieve covers x[j], the value of the level above the two-term
// solver, sieving the block from it down when it does not.
bool Parcours::cribler(std::size_t j) {
  const fmpz x = *x_[j].get();
  if (COEFF_IS_MPZ(x) || static_cast<std::uint64_t>(x) >= Crible::limite) return false;
  valeur_crible_ = static_cast<std::uint64_t>(x);
  if (!crible_->couvre(valeur_crible_)) {
    const std::uint64_t bas = valeur_crible_ >= Crible::bloc ? valeur_crible_ - Crible::bloc + 1 : 1;
    const fmpz m = *Min_[j].get();
    crible_->cribler(COEFF_IS_MPZ(m) ? bas : std::max(bas, static_cast<std::uint64_t>(m)), valeur_crible_);
  }
  return true;
}

// At the top of a pass at depth i the rest of the unit is level i from its
// current value down, then each level above it from its next value down.
void Parcours::decouper(std::vector<Depart>& suite) {
  unite(i_, x_[i_], suite);
  for (std::size_t l = i_ - 1; l >= b_; --l) {
    if (x_[l] > Min_[l]) {
      Entier suivant = x_[l];
      suivant -= z_;
      unite(l, suivant, suite);
    }
  }
}

// The unit of level l from `haut` down to the level's lower bound, under the
// current x[1..l−1]. It gets the factorisation of its remainder, cheap to
// find here from the levels above and dear to find from scratch.
void Parcours::unite(std::size_t l, const Entier& haut, std::vector<Depart>& suite) {
  Depart& u = suite.emplace_back();
  u.b = l;
  u.prefixe.assign(x_.begin(), x_.begin() + static_cast<std::ptrdiff_t>(l));
  u.haut = haut;
  u.bas = Min_[l];
  const Niveau& v = niveaux_[l - 1];
  u.p = v.p;
  u.q = v.q;
  u.f_etat = factoriser(l - 1, false) ? 1 : -1;
  if (u.f_etat == 1) u.f = v.f;
}
