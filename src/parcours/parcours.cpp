// The level loop of one unit down to depth n − 2, where the two-term solver
// settles the last two denominators at once. Each level keeps its remainder
// (one subtraction per value, no give-back) and, when asked, the
// factorisation of its denominator, which the level below reuses. Level
// n − 2, a value per pass of the solver, runs on words while they suffice.
#include "parcours/parcours.hpp"

#include <flint/ulong_extras.h>

#include <algorithm>

#include "parcours/enumeration.hpp"

namespace egyptiens {

namespace {

using u64 = std::uint64_t;
using i64 = std::int64_t;

}  // namespace

Parcours::Parcours(const Donnees& d, std::size_t n, unsigned z, Reglage reglage, unsigned periode)
    : d_(d),
      n_(n),
      z_(z),
      periode_(periode),
      compter_(reglage.compter),
      mots_(!reglage.grands),
      M_mot_(d.M != 0 && fmpz_fits_si(d.M.get()) ? fmpz_get_si(d.M.get()) : INT64_MAX),
      niveaux_(n >= 3 ? n - 1 : 1),
      x_(n + 2),
      Min_(n + 2),
      Max_(n + 2),
      // Tests' tiny units, checked at every pass, are also asked at every trial.
      solveur_(reglage, periode == 1 ? 1 : essais_par_question),
      elagage_(d, n, reglage.elagage),
      facteurs_(this),
      crible_(reglage.crible ? std::optional<Crible>(std::in_place) : std::nullopt) {}

Parcours::Fin Parcours::parcourir(const Depart& depart, Destinataire& destinataire, std::vector<Depart>& suite) {
  destinataire_ = &destinataire;
  passes_ = 0;
  fin_ = Fin::epuisee;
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
  g_ = 0;  // no remainder at depth n − 2 reduced yet
  if (b_ + 1 == n_) {
    // A range of a of the two-term problem, the whole order when n = 2; x[b]
    // shows its first value until the solver writes one.
    x_[b_] = depart.haut;
    if (!deux_termes(b_ - 1, depart.bas, depart.haut) && fin_ == Fin::coupee)
      decouper(n_ - 1, solveur_.reprise(), suite);
    return fin_;
  }
  x_[b_] = depart.haut;
  i_ = b_;
  if (b_ + 2 == n_) preparer_niveau();
  fixer(b_);
  // A unit is only asked after a pass, so every unit gets somewhere.
  for (unsigned avant_controle = periode_;;) {
    passes_ += i_ + 2 == n_ && !en_mots_ ? passes_par_probleme_grand : 1;
    if (!(i_ + 2 == n_ && en_mots_ ? passes_mot(avant_controle) : pas())) {
      // Cut inside the two-term solver at depth n − 2.
      if (fin_ == Fin::coupee) decouper(n_ - 1, solveur_.reprise(), suite);
      return fin_;
    }
    if (--avant_controle == 0) {
      avant_controle = periode_;
      const Destinataire::Suite s = destinataire.controle();
      if (s == Destinataire::Suite::arreter) return Fin::arretee;
      if (s == Destinataire::Suite::couper) {
        decouper(i_, x_[i_], suite);
        return Fin::coupee;
      }
    }
  }
}

// One pass at depth i: descend, or settle the last two levels, then step
// back. False when the unit is over, as fin_ says.
bool Parcours::pas() {
  const std::size_t i = i_;
  bornes(i);
  if (Max_[i + 1] >= Min_[i + 1]) {
    if (i + 1 < n_ - 1) {
      x_[i + 1] = Max_[i + 1];
      i_ = i + 1;
      if (i + 3 == n_) preparer_niveau();
      fixer(i + 1);
      return true;
    }
    if (!deux_termes(i, Min_[i + 1], Max_[i + 1])) return false;
  }
  return reculer();
}

// Bounds of level i + 1 from the remainder at depth i.
void Parcours::bornes(std::size_t i) {
  const Niveau& v = niveaux_[i];
  if (i + 2 != n_ || !bornes_deux_mots(i))
    bornes_apres(d_, v.p, v.q, n_ - i, x_[i], Min_[i + 1], Max_[i + 1], t_);
  elagage_.borner(v.p, v.q, n_ - i, Max_[i + 1], Min_[i + 1]);
}

// bornes_apres at two terms, without a maximum, for a remainder at depth
// n − 2 whose numerator is a word and denominator two: past 2^62, where
// the deep branches of the large orders spend their time, in two words
// instead of two fmpz divisions. False when the values do not allow it.
bool Parcours::bornes_deux_mots(std::size_t i) {
  const Niveau& v = niveaux_[i];
  if (d_.M != 0 || !v.p.est_mot() || fmpz_sgn(v.q.get()) <= 0 || fmpz_bits(v.q.get()) > 126 || !x_[i].est_mot())
    return false;
  const u64 p = v.p.mot();
  const u128 q = lire_mot(v.q), r = q / p, s = q - r * p;
  u128 Max = 2 * r + (s >= p - s ? 1 : 0), Min = r + 1;
  if (mauvaise_parite_mot(d_, static_cast<u64>(Max))) --Max;
  if (mauvaise_parite_mot(d_, static_cast<u64>(Min))) ++Min;
  if (Min <= x_[i].mot()) Min = static_cast<u128>(x_[i].mot()) + d_.T;
  ecrire_mot(Max_[i + 1], Max);
  ecrire_mot(Min_[i + 1], Min);
  return true;
}

// Level n − 2 starts, in this unit, under the remainder p/q at depth n − 3,
// over about 2q/p values in all (a unit may hold only a piece of them): the
// solver is told of q's factorisation, which its problems all share, when
// the whole level is long (factoring q is then cheap beside it), and told
// to forget the last level's otherwise.
void Parcours::preparer_niveau() {
  const Niveau& v = niveaux_[n_ - 3];
  // A level on words from its top poses its problems on words, where a step
  // of the meeting costs less and the solver uses the divisors filed only
  // when held to them. 2^(bits of q − bits of p) is within a factor of 2 of
  // q/p.
  const std::size_t j = n_ - 2;
  const bool en_mots = mots_ && v.p.est_mot() && v.q.est_mot() && Max_[j].est_mot() &&
                       Max_[j].mot() <= plus_grand_x_en_mots(v.p.mot(), v.q.mot());
  const flint_bitcnt_t bq = fmpz_bits(v.q.get()), bp = fmpz_bits(v.p.get());
  const std::uint64_t valeurs =
      en_mots || bq <= bp ? 0 : bq - bp >= 40 ? UINT64_MAX : (std::uint64_t{2} << (bq - bp)) / z_;
  if (solveur_.niveau_long(valeurs) && factoriser(n_ - 3, false))
    solveur_.preparer_niveau(v.f, v.p.est_mot() ? v.p.mot() : 0);
  else
    solveur_.oublier_niveau();
}

// x[j] has a new value: its remainder follows from the level above, at
// depth n − 2 in passes_mot when it fits in words.
void Parcours::fixer(std::size_t j) {
  Niveau& v = niveaux_[j];
  const Niveau& haut = niveaux_[j - 1];
  v.etat = 0;
  prefixe_neuf_ = true;
  if (j + 2 == n_) {
    g_ = 0;  // until reduire_par_facteurs sets it for this value
    if ((en_mots_ = en_mots()) || reduire_par_facteurs()) return;
  }
  _fmpq_sub(v.p.get(), v.q.get(), haut.p.get(), haut.q.get(), un().get(), x_[j].get());
}

// The remainder at depth n − 2 on two words, p/q − 1/x = (p·x − q)/(q·x)
// reduced by g without a gcd when q is factored: a prime of g divides
// h = gcd(q, x), and no more often than h² (see passes_mot). False when the
// values do not allow it: the general path then runs.
bool Parcours::reduire_par_facteurs() {
  const std::size_t j = n_ - 2;
  const Niveau& haut = niveaux_[j - 1];
  if (haut.etat != 1 || !haut.p.est_mot() || !haut.q.est_mot() || !x_[j].est_mot()) return false;
  const u64 p = haut.p.mot(), q = haut.q.mot();
  u64 x = x_[j].mot();
  const u128 produit = static_cast<u128>(p) * x;
  if (produit >> 64 != 0 || produit <= q) return false;
  u64 pn = static_cast<u64>(produit) - q, q_reste = q, g = 1;
  dans_g_.assign(haut.f.nombre, 0);
  for (std::size_t l = 0; l < haut.f.nombre; ++l) {
    const Multiple& m = haut.f.multiple(l);
    if (!m.de(x)) continue;
    u64 y = m.quotient(x);
    const u64 dans_h = 1 + m.retirer(y, haut.f.exposants[l] - 1);  // its exponent in h
    // Its power in g, taken out of x first, then out of q.
    const u64 k = m.retirer(pn, 2 * dans_h);
    dans_g_[l] = static_cast<std::uint8_t>(k);
    for (u64 e = 0; e < k; ++e) g = __builtin_mul_overflow(g, haut.f.premiers[l].mot(), &g) ? 0 : g;
    m.retirer(q_reste, k - m.retirer(x, k));
  }
  Niveau& v = niveaux_[j];
  fmpz_set_ui(v.p.get(), pn);
  ecrire_mot(v.q, static_cast<u128>(q_reste) * x);
  g_ = g;  // 0 past a word
  return true;
}

// Whether level n − 2 from its current value down can run on words.
bool Parcours::en_mots() const {
  const std::size_t j = n_ - 2;
  const Niveau& haut = niveaux_[j - 1];
  if (!mots_ || !haut.p.est_mot() || !haut.q.est_mot() || !x_[j].est_mot()) return false;
  return x_[j].mot() <= plus_grand_x_en_mots(haut.p.mot(), haut.q.mot());
}

// The passes of level n − 2 from x[n − 2] down, as pas would run them, on
// words: x[n − 2] and its remainder are written out only where the solver,
// the sink, a factorisation or a cut reads them. Returns when the level is
// used up, with reculer's answer, or before the pass that ends on a check of
// the sink, or when the solver stopped or cut the unit.
bool Parcours::passes_mot(unsigned& avant_controle) {
  const std::size_t j = n_ - 2;
  Niveau& v = niveaux_[j];
  const Niveau& dessus = niveaux_[j - 1];
  const u64 p = dessus.p.mot(), q = dessus.q.mot(), bas = Min_[j].mot();
  u64 x = x_[j].mot();
  for (;;) {
    // p/q − 1/x in lowest terms. p/q being in lowest terms, a prime of both
    // p·x − q and q·x divides h = gcd(q, x), and no more often than h², so
    // the gcd is that of p·x − q and h² <= q·x. Once q is factored, as the
    // solver mostly needs, that gcd comes prime by prime, each known prime
    // tried on x by a multiplication.
    u64 pn = p * x - q, qn = q * x;
    if (dessus.etat == 1) {
      for (std::size_t l = 0; l < dessus.f.nombre; ++l) {
        const Multiple& m = dessus.f.multiple(l);
        if (!m.de(x)) continue;
        u64 y = m.quotient(x);
        const u64 dans_h = 1 + m.retirer(y, dessus.f.exposants[l] - 1);  // its exponent in h
        m.retirer(pn, 2 * dans_h, &qn);
      }
    } else if (const u64 h = n_gcd(q, x); h != 1) {
      const u64 g = n_gcd(pn, h * h);
      pn /= g;
      qn /= g;
    }
    // The bounds of level n − 1, as bornes gives them at two terms.
    const u64 r = qn / pn, s = qn % pn;
    i64 Max = static_cast<i64>(2 * r + (s >= pn - s ? 1 : 0));
    if (Max > M_mot_) Max = M_mot_;
    if (mauvaise_parite_mot(d_, static_cast<u64>(Max))) --Max;
    i64 Min = static_cast<i64>(r + 1);
    if (mauvaise_parite_mot(d_, static_cast<u64>(Min))) ++Min;
    if (Min <= static_cast<i64>(x)) Min = static_cast<i64>(x + d_.T);
    elagage_.borner_deux(qn, Max, Min);
    if (Max >= Min) {
      x_[j] = static_cast<slong>(x);
      const bool f = solveur_.poser_mot(pn, qn, static_cast<u64>(Min), static_cast<u64>(Max), d_, z_);
      if (f) {  // factoriser reads the remainder
        v.p = static_cast<slong>(pn);
        v.q = static_cast<slong>(qn);
      }
      if (!resoudre(j, f)) {  // a cut inside the solver reads it all
        v.p = static_cast<slong>(pn);
        v.q = static_cast<slong>(qn);
        Min_[j + 1] = Min;
        return false;
      }
    }
    if (x <= bas) {
      x_[j] = static_cast<slong>(x);
      return reculer();
    }
    x -= z_;
    v.etat = 0;
    prefixe_neuf_ = true;
    if (avant_controle == 1) {
      x_[j] = static_cast<slong>(x);
      return true;
    }
    --avant_controle;
    ++passes_;
  }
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
  fin_ = Fin::epuisee;
  return false;
}

// Level i + 1 = n − 1 and level n, from the remainder at depth i. False
// when the sink stopped or cut the unit.
bool Parcours::deux_termes(std::size_t i, const Entier& Min, const Entier& Max) {
  const Niveau& v = niveaux_[i];
  return resoudre(i, solveur_.poser(v.p, v.q, Min, Max, d_, z_, i + 2 == n_ ? g_ : 0));
}

// The problem the solver has posed from depth i: q factored first when
// `factoriser_q`, the pairs then counted or handed to the sink.
bool Parcours::resoudre(std::size_t i, bool factoriser_q) {
  const Factorisation* f = nullptr;
  if (factoriser_q) {
    if (factoriser(i, solveur_.factoriser_a_tout_prix()))
      f = &niveaux_[i].f;
    else if (facteurs_.abandonnee()) {
      fin_ = Fin::arretee;  // a stop asked for while it factored
      return false;
    }
  }
  const std::uint64_t libres = compter_ ? destinataire_->en_bloc() : 0;
  if (libres >= 2) {
    // Counted; listed after all when a line to show falls inside the count.
    // A cut inside the count leaves the rest below the pairs counted so far,
    // which go to the sink first.
    std::uint64_t nombre = 0;
    libres_ = libres;
    const bool fini = solveur_.compter(f, nombre, x_[n_ - 1], x_[n_], a_fin_, b_fin_, *this);
    libres_ = 0;
    if (!fini && fin_ != Fin::coupee) return false;
    bool suite = true;
    if (nombre == 1) {
      suite = recevoir();
    } else if (nombre >= 2 && nombre <= libres) {
      const bool neuf = prefixe_neuf_;
      prefixe_neuf_ = false;
      suite = destinataire_->recevoir_compte(nombre, x_, neuf, a_fin_, b_fin_);
      if (!suite) fin_ = Fin::arretee;
    }
    if (!fini || !suite) return false;
    if (nombre <= libres) return true;
  }
  return solveur_.resoudre(f, x_[n_ - 1], x_[n_], *this);
}

// An expansion: x[n − 1] and x[n] are in place.
bool Parcours::recevoir() {
  const bool neuf = prefixe_neuf_;
  prefixe_neuf_ = false;
  if (destinataire_->recevoir(x_, neuf)) return true;
  fin_ = Fin::arretee;
  return false;
}

// Inside a long trial of the range of a or a long window of divisors: the
// sink may stop the unit or cut it there.
bool Parcours::continuer() {
  Destinataire::Suite s = destinataire_->controle();
  // Inside a count, a cut is taken only while what was counted can still go
  // to the sink as one count.
  if (s == Destinataire::Suite::couper && libres_ != 0 && solveur_.comptees() > libres_)
    s = Destinataire::Suite::continuer;
  if (s == Destinataire::Suite::continuer) return true;
  fin_ = s == Destinataire::Suite::couper ? Fin::coupee : Fin::arretee;
  return false;
}

// The factorisation of the denominator at depth j, from the one above; the
// unit's first level has no level above and is factored whole. `a_tout_prix`
// also retries one found too costly before.
bool Parcours::factoriser(std::size_t j, bool a_tout_prix) {
  const auto a_faire = [&](const Niveau& v) { return v.etat == 0 || (v.etat == -1 && a_tout_prix); };
  // Each level's factorisation comes from the one above it, from the unit's
  // first level down: made from the highest level still to do, in a loop,
  // since an order of 10^5 terms would overflow the stack by recursion.
  std::size_t haut = j;
  while (haut + 1 != b_ && a_faire(niveaux_[haut])) --haut;
  for (std::size_t i = haut; i <= j; ++i) {
    Niveau& v = niveaux_[i];
    if (!a_faire(v)) continue;
    bool ok = true;
    if (i + 1 == b_) {
      ok = facteurs_.factoriser(v.q, v.f, a_tout_prix);
    } else if (niveaux_[i - 1].etat != 1) {
      ok = false;
    } else if (i + 2 == n_ && crible_ && cribler(i)) {
      facteurs_.factoriser_par(v.q, niveaux_[i - 1].f, valeur_crible_, crible_.value(), v.f,
                               g_ != 0 ? dans_g_.data() : nullptr);
    } else {
      ok = facteurs_.factoriser_par(v.q, niveaux_[i - 1].f, v.f, a_tout_prix);
    }
    v.etat = ok ? 1 : -1;
  }
  return niveaux_[j].etat == 1;
}

// Whether the sieve covers x[j], the value of the level above the two-term
// solver, sieving the block from it down when it does not.
bool Parcours::cribler(std::size_t j) {
  const fmpz x = *x_[j].get();
  if (COEFF_IS_MPZ(x)) return false;
  valeur_crible_ = static_cast<std::uint64_t>(x);
  if (!crible_->couvre(valeur_crible_)) {
    std::uint64_t bas = valeur_crible_ >= Crible::bloc ? valeur_crible_ - Crible::bloc + 1 : 1;
    const fmpz m = *Min_[j].get();
    const std::uint64_t bas_du_niveau = COEFF_IS_MPZ(m) ? 1 : static_cast<std::uint64_t>(m);
    bas = std::max(bas, bas_du_niveau);
    // Past 2^32 the block costs a division for each of the 6542 primes below
    // 2^16, more than factoring a few values one by one.
    if (valeur_crible_ >> 32 != 0 && valeur_crible_ - bas < 16) return false;
    crible_->cribler(bas, valeur_crible_, bas_du_niveau);
  }
  return true;
}

// The rest of the unit is level `profond` from `haut` down, then each level
// above it from its next value down: at the top of a pass at depth i, level
// i from its current value; inside the two-term solver, level n − 1 from
// the value of a it had reached. When that makes fewer units than the sink wants,
// the shallowest level with several values, which holds the most work, is
// split into pieces to make up the number.
void Parcours::decouper(std::size_t profond, const Entier& haut, std::vector<Depart>& suite) {
  const unsigned voulus = destinataire_->morceaux();
  unsigned restants = 0;
  std::size_t scinde = 0;  // the level to split, 0 for none
  for (std::size_t l = profond; l >= b_; --l) {
    const Entier& debut = l == profond ? haut : x_[l];
    if (l != profond && x_[l] <= Min_[l]) continue;
    ++restants;
    if (debut - Min_[l] >= (l == profond ? z_ : 2 * z_)) scinde = l;
  }
  const unsigned en_plus = voulus > restants ? voulus - restants : 0;
  auto pieces = [&](std::size_t l) { return l == scinde ? en_plus + 1 : 1u; };
  unites(profond, haut, pieces(profond), suite);
  for (std::size_t l = profond - 1; l >= b_; --l) {
    if (x_[l] > Min_[l]) {
      Entier suivant = x_[l];
      suivant -= z_;
      unites(l, suivant, pieces(l), suite);
    }
  }
}

// Level l from `haut` down to its lower bound under the current x[1..l−1],
// as `pieces` units of about as many values each, the larger values first.
// They get the factorisation of their remainder, cheap to find here from the
// levels above and dear to find from scratch.
void Parcours::unites(std::size_t l, const Entier& haut, unsigned pieces, std::vector<Depart>& suite) {
  const Niveau& v = niveaux_[l - 1];
  const int f_etat = factoriser(l - 1, false) ? 1 : -1;
  fmpz_sub(valeurs_.get(), haut.get(), Min_[l].get());
  fmpz_fdiv_q_ui(valeurs_.get(), valeurs_.get(), z_);
  valeurs_ += 1;
  const ulong k = fmpz_cmp_ui(valeurs_.get(), pieces) < 0 ? fmpz_get_ui(valeurs_.get()) : pieces;
  Entier debut = haut;
  for (ulong j = 0; j < k; ++j) {
    Depart& u = suite.emplace_back();
    u.b = l;
    u.prefixe.assign(x_.begin(), x_.begin() + static_cast<std::ptrdiff_t>(l));
    u.haut = debut;
    // Piece j ends where (j + 1)·valeurs/k values of the level are used.
    fmpz_mul_ui(t_.get(), valeurs_.get(), j + 1);
    fmpz_fdiv_q_ui(t_.get(), t_.get(), k);
    fmpz_sub_ui(t_.get(), t_.get(), 1);
    fmpz_mul_ui(t_.get(), t_.get(), z_);
    fmpz_sub(u.bas.get(), haut.get(), t_.get());
    fmpz_sub_ui(debut.get(), u.bas.get(), z_);
    u.p = v.p;
    u.q = v.q;
    u.f_etat = f_etat;
    if (f_etat == 1) u.f = v.f;
  }
}

}  // namespace egyptiens
