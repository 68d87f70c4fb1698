// Each step is an fmpz operation: this path serves the rare remainders past
// 2^62, where being right matters more than a few calls.
#include "deux_termes/grands.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace egyptiens {

namespace {

// a·b, or the largest u128 when that overflows: a bound that only has to
// reach bas.
u128 produit_sature(u128 a, u128 b) {
  u128 r;
  return __builtin_mul_overflow(a, b, &r) ? ~u128{0} : r;
}

unsigned zeros(u128 c) {  // c >= 1
  const u64 bas = static_cast<u64>(c);
  return bas != 0 ? __builtin_ctzll(bas) : 64 + __builtin_ctzll(static_cast<u64>(c >> 64));
}

}  // namespace

std::uint64_t Grands::poser(const Entier& p, const Entier& q, const Entier& Min, const Entier& Max,
                            const Donnees& d, unsigned z, bool elagage) {
  d_ = &d;
  z_ = z;
  p_ = &p;
  q_ = &q;
  min_ = &Min;
  max_ = &Max;
  if (elagage) etroit();
  if (Max < *min_) return 0;
  // The top of the window, p·Max − q: the choice of a method and both
  // methods read it.
  fmpz_mul(haut_.get(), p.get(), Max.get());
  haut_ -= q;
  en_deux_mots_ = en_deux_mots(haut_);
  fmpz_sub(t_.get(), Max.get(), min_->get());
  fmpz_fdiv_q_ui(t_.get(), t_.get(), z_);
  return fmpz_cmp_ui(t_.get(), ~std::uint64_t{0} - 1) >= 0 ? ~std::uint64_t{0} : fmpz_get_ui(t_.get()) + 1;
}

// b <= M', the largest value of the parity up to M, leaves 1/a = p/q − 1/b
// at most p/q − 1/M', so a >= q·M'/(p·M' − q): Min rises to that, on the
// grid of Max.
void Grands::etroit() {
  const Donnees& d = *d_;
  const Entier &p = *p_, &q = *q_, &Min = *min_, &Max = *max_;
  if (d.M == 0 || Max < Min) return;
  s_ = d.M;
  if (mauvaise_parite(d, s_)) s_ -= 1;
  fmpz_mul(t_.get(), p.get(), s_.get());
  t_ -= q;
  if (t_.signe() <= 0) {
    min_etroit_ = Max;
    min_etroit_ += 1;
  } else {
    fmpz_mul(s_.get(), q.get(), s_.get());
    fmpz_cdiv_q(s_.get(), s_.get(), t_.get());
    if (s_ <= Min) return;
    if (z_ == 2 && s_.est_pair() != Max.est_pair()) s_ += 1;
    min_etroit_ = s_;
  }
  min_ = &min_etroit_;
}

bool Grands::convient() {
  const Donnees& d = *d_;
  if (mauvaise_parite(d, b_)) return false;
  if (d.M != 0 && b_ > d.M) return false;
  fmpz_add_ui(t_.get(), a_.get(), d.T);
  return b_ >= t_;
}

bool Grands::essayer(const Factorisation* f, Sortie& sortie) {
  const Entier &p = *p_, &q = *q_;
  if (f != nullptr && mots_ && p.est_mot() && fmpz_bits(q.get()) <= 125 && haut_.signe() > 0 &&
      fmpz_bits(haut_.get()) <= 126)
    return essayer_mot(*f, sortie);
  fmpz_mul(q2_.get(), q.get(), q.get());
  a_ = *max_;
  // A value costs about as many word operations as q² has words: the
  // questions come as often in time as on small numbers (on q of 10^5
  // digits, every 2^16 values took 90 s).
  const std::uint64_t mots = std::max<std::uint64_t>(1, fmpz_size(q2_.get()) / 4);
  const std::uint64_t entre_questions = std::max<std::uint64_t>(1, sortie.questions / mots);
  for (std::uint64_t avant_question = entre_questions + 1;;) {
    if (--avant_question == 0) {
      if (!sortie.receveur->continuer()) {
        sortie.reprise = a_;
        return false;
      }
      avant_question = entre_questions;
    }
    fmpz_mul(s_.get(), p.get(), a_.get());
    fmpz_sub(s_.get(), s_.get(), q.get());  // p·a − q
    if (fmpz_divisible(q2_.get(), s_.get())) {
      fmpz_mul(b_.get(), q.get(), a_.get());
      fmpz_divexact(b_.get(), b_.get(), s_.get());
      if (convient() && !sortie.emettre(a_, b_)) return false;
    }
    fmpz_sub_ui(a_.get(), a_.get(), z_);
    if (a_ < *min_) return true;
  }
}

// q's primes on two words, the largest first, with twice their exponents
// and the products of their powers from each one to the end (held at the
// largest word past it), for the two walks below.
void Grands::preparer_mot(const Factorisation& f) {
  const std::size_t k = f.nombre;
  premiers_mot_.resize(k);
  produits_mot_.resize(k + 1);
  puissances_.resize(k);
  ordre_.resize(k);
  std::iota(ordre_.begin(), ordre_.end(), 0);
  std::sort(ordre_.begin(), ordre_.end(),
            [&f](std::size_t x, std::size_t y) { return f.premiers[x] > f.premiers[y]; });
  for (std::size_t j = 0; j < k; ++j) {
    const Entier& premier = f.premiers[ordre_[j]];
    // A prime past two words divides no value of a window within them.
    premiers_mot_[j] = fmpz_bits(premier.get()) <= 127 ? lire_mot(premier) : ~u128{0};
    puissances_[j] = static_cast<unsigned>(2 * f.exposants[ordre_[j]]);
  }
  produits_mot_[k] = 1;
  for (std::size_t j = k; j-- > 0;) {
    u128 puissance = 1;
    for (unsigned e = 0; e < puissances_[j] && puissance != ~u128{0}; ++e)
      puissance = produit_sature(puissance, premiers_mot_[j]);
    produits_mot_[j] = produit_sature(produits_mot_[j + 1], puissance);
  }
}

// The range tried on two words, when q is factored: p·a − q divides q²
// when it is made of q's primes, each at most twice as often as in q. The
// largest primes are taken out first; once what is left passes what the
// smaller ones can make, the value is done with. A long range is sieved
// first (cribler).
bool Grands::essayer_mot(const Factorisation& f, Sortie& sortie) {
  const Entier &p = *p_, &q = *q_;
  const std::size_t k = f.nombre;
  preparer_mot(f);  // q < 2^125: so are its primes
  inverses_.resize(k);
  limites_.resize(k);
  unsigned deux = 0;  // the exponent of 2 in q²
  for (std::size_t j = 0; j < k; ++j) {
    // l odd: c is a multiple of l when c·l⁻¹ mod 2^128 is at most ⌊(2^128 − 1)/l⌋, and then its quotient.
    const u128 l = premiers_mot_[j];
    if (l == 2) deux = puissances_[j];
    u128 inverse = l;
    for (int i = 0; i < 6; ++i) inverse *= 2 - l * inverse;
    inverses_[j] = inverse;
    limites_[j] = ~u128{0} / l;
  }
  auto divise_q2 = [&](u128 c) {
    for (std::size_t j = 0; j < k; ++j) {
      if (c > produits_mot_[j]) return false;
      if (premiers_mot_[j] == 2) {
        c >>= std::min(zeros(c), puissances_[j]);
        continue;
      }
      for (unsigned e = 0; e < puissances_[j]; ++e) {
        const u128 y = c * inverses_[j];
        if (y > limites_[j]) break;
        c = y;
      }
    }
    return c == 1;
  };

  const u128 pm = p.mot(), qm = lire_mot(q), pas_s = pm * z_;
  // A pair when p·a − q divides q²; false when the receiver stops.
  auto essayer_valeur = [&](u128 a, u128 s) {
    if (!divise_q2(s)) return true;
    ecrire_mot(a_, a);
    ecrire_mot(t_, s);
    fmpz_mul(b_.get(), q.get(), a_.get());
    fmpz_divexact(b_.get(), b_.get(), t_.get());
    return !convient() || sortie.emettre(a_, b_);
  };
  u128 a = lire_mot(*max_);
  const u128 a_min = lire_mot(*min_);
  u128 s = pm * a - qm;
  const u128 valeurs = (a - a_min) / z_ + 1;
  if (valeurs >= valeurs_criblees) return cribler(a, s, pas_s, valeurs, deux, sortie, essayer_valeur);
  for (std::uint64_t avant_question = sortie.questions + 1;;) {
    if (--avant_question == 0) {
      if (!sortie.receveur->continuer()) {
        ecrire_mot(sortie.reprise, a);
        return false;
      }
      avant_question = sortie.questions;
    }
    if (!essayer_valeur(a, s)) return false;
    if (a < a_min + z_) return true;
    a -= z_;
    s -= pas_s;
  }
}

// The range sieved a slice at a time, then only the values its marks let
// through tried, with the question between values at the same places as
// the plain trial: before values questions, 2·questions, ...
template <class Essai>
bool Grands::cribler(u128 a_max, u128 c0, u128 pas, u128 valeurs, unsigned deux, Sortie& sortie,
                     Essai& essayer_valeur) {
  preparer_crible(c0, pas);
  const u128 questions = sortie.questions;
  u128 question = questions;  // the index of the value before which the next question comes
  for (u128 debut = 0; debut < valeurs; debut += tranche_criblee) {
    const u128 fin = std::min<u128>(debut + tranche_criblee, valeurs);
    const std::int64_t seuil = marquer(debut, fin, c0 - debut * pas, pas);
    // What the 2s may add at most: below that, no need to look at the value.
    const std::int64_t plancher = seuil - poids_de_deux * deux;
    const std::uint32_t* const marques = marques_.data();
    for (u128 i = debut; i < fin;) {
      if (i == question) {
        if (!sortie.receveur->continuer()) {
          ecrire_mot(sortie.reprise, a_max - i * z_);
          return false;
        }
        question += questions;
      }
      const u128 bout = std::min(fin, question);
      for (; i < bout; ++i) {
        const std::int64_t m = marques[static_cast<std::size_t>(i - debut)];
        if (m < plancher) continue;
        const u128 c = c0 - i * pas;
        if (m + poids_de_deux * std::min(zeros(c), deux) >= seuil && !essayer_valeur(a_max - i * z_, c)) return false;
      }
    }
  }
  return true;
}

// The sieve of a range: value i is c_i = c_0 − i·P, and r^j divides it for
// i ≡ c_0·P⁻¹ (mod r^j), for each odd prime r of q and each r^j up to the
// smaller of c_0 and r's power in q². Its first such i is found once, modulo
// the largest power, and each lower power's is that one reduced.
void Grands::preparer_crible(u128 c0, u128 pas) {
  puissances_criblees_.clear();
  ecrire_mot(c0_, c0);
  ecrire_mot(pas_, pas);
  for (std::size_t j = 0; j < premiers_mot_.size(); ++j) {
    const u128 r = premiers_mot_[j];
    if (r == 2 || r > c0) continue;
    // Powers past c_0 divide no value.
    u128 m = r;
    unsigned e = 1;
    for (const u128 plafond = c0 / r; e < puissances_[j] && m <= plafond; ++e) m *= r;
    ecrire_mot(m_, m);
    fmpz_invmod(inverse_.get(), pas_.get(), m_.get());  // r odd and prime to p: P is invertible
    fmpz_mul(inverse_.get(), inverse_.get(), c0_.get());
    fmpz_mod(inverse_.get(), inverse_.get(), m_.get());
    const u128 premier = lire_mot(inverse_);
    const auto poids = static_cast<std::uint32_t>(std::log2(static_cast<double>(r)) * poids_d_un_bit);
    u128 puissance = r;
    for (unsigned l = 1; l <= e; ++l, puissance *= r)
      puissances_criblees_.push_back({puissance, premier % puissance, poids});
  }
}

// The marks of values debut to fin − 1, c the first one's; returns the
// threshold a divisor of q² reaches in that slice: the size of its smallest
// value, less what each weight, rounded down, may have lost.
std::int64_t Grands::marquer(u128 debut, u128 fin, u128 c, u128 pas) {
  marques_.assign(static_cast<std::size_t>(fin - debut), 0);
  for (PuissanceCriblee& w : puissances_criblees_)
    for (; w.prochain < fin; w.prochain += w.m) marques_[static_cast<std::size_t>(w.prochain - debut)] += w.poids;
  const u128 plus_petit = c - (fin - debut - 1) * pas;
  const double taille = std::log2(static_cast<double>(plus_petit)) * poids_d_un_bit * (1 - 1e-9);
  return static_cast<std::int64_t>(taille) - marges_d_arrondi;
}

bool Grands::diviseurs(const Factorisation& f, Rencontre* rencontre, Repertoire* repertoire, Sortie& sortie) {
  const Entier &p = *p_, &q = *q_;
  const Donnees& d = *d_;
  fmpz_mul(bas_.get(), p.get(), min_->get());
  bas_ -= q;
  if (d.M != 0) {
    fmpz_mul(q2_.get(), q.get(), q.get());
    fmpz_mul(t_.get(), p.get(), d.M.get());
    t_ -= q;
    if (t_.signe() <= 0) return true;
    fmpz_cdiv_q(s_.get(), q2_.get(), t_.get());
    if (s_ > bas_) bas_ = s_;
    if (bas_ > haut_) return true;
  }
  const std::size_t k = f.nombre;
  if (en_deux_mots_) return diviseurs_mot(f, rencontre, repertoire, sortie);
  fmpz_mul(q2_.get(), q.get(), q.get());
  if (premiers_.size() < k) premiers_.resize(k);
  if (produits_.size() < k + 1) produits_.resize(k + 1);
  if (pile_.size() < k + 1) pile_.resize(k + 1);
  puissances_.resize(k);
  ordre_.resize(k);  // borrowed to sort the primes, large ones first
  std::iota(ordre_.begin(), ordre_.end(), 0);
  std::sort(ordre_.begin(), ordre_.end(),
            [&f](std::size_t x, std::size_t y) { return f.premiers[x] > f.premiers[y]; });
  for (std::size_t j = 0; j < k; ++j) {
    premiers_[j] = f.premiers[ordre_[j]];
    puissances_[j] = static_cast<unsigned>(2 * f.exposants[ordre_[j]]);
  }
  produits_[k] = 1;
  for (std::size_t j = k; j-- > 0;) {
    fmpz_pow_ui(t_.get(), premiers_[j].get(), puissances_[j]);
    fmpz_mul(produits_[j].get(), produits_[j + 1].get(), t_.get());
  }
  nb_diviseurs_ = 0;
  pile_[0] = 1;
  if (produits_[0] >= bas_) generer(0);

  ordre_.clear();
  for (std::size_t j = 0; j < nb_diviseurs_; ++j) {
    const Entier& u = diviseurs_[j];
    fmpz_add(s_.get(), u.get(), q.get());
    if (!fmpz_divisible(s_.get(), p.get())) continue;
    fmpz_divexact(a_.get(), s_.get(), p.get());
    if (z_ == 2 && a_.est_pair() != max_->est_pair()) continue;
    fmpz_divexact(b_.get(), q2_.get(), u.get());
    b_ += q;
    fmpz_divexact(b_.get(), b_.get(), p.get());
    if (!convient()) continue;
    const std::size_t l = ordre_.size();
    if (l == a_g_.size()) {
      a_g_.emplace_back();
      b_g_.emplace_back();
    }
    a_g_[l] = a_;
    b_g_[l] = b_;
    ordre_.push_back(l);
  }
  std::sort(ordre_.begin(), ordre_.end(), [this](std::size_t x, std::size_t y) { return a_g_[x] > a_g_[y]; });
  for (const std::size_t l : ordre_)
    if (!sortie.emettre(a_g_[l], b_g_[l])) return false;
  return true;
}


// The window's divisors up to haut, q and p within two words.
bool Grands::en_deux_mots(const Entier& haut) const {
  return mots_ && p_->est_mot() && fmpz_bits(q_->get()) <= 125 && haut.signe() > 0 && fmpz_bits(haut.get()) <= 125;
}

// The same walk when the window, q and p fit in words: the divisors in the
// window are below 2^125, so they and their partial products stay in two
// words, and only the pairs found go through fmpz. The remainders past 2^62
// that the deep branches of the large orders leave spend most of their time
// here. Met in the middle (`rencontre`) or looked up (`repertoire`), the
// window's divisors with u ≡ −q (mod p) come out at once; walked, a window
// with more divisors than par_morceau_ is listed from the top down in pieces
// [haut/2^e, haut], e narrowed while a piece overflows and widened while
// pieces come out small, with a question between two.
bool Grands::diviseurs_mot(const Factorisation& f, Rencontre* rencontre, Repertoire* repertoire, Sortie& sortie) {
  const Entier &p = *p_, &q = *q_;
  const u128 bas = bas_.signe() > 0 ? lire_mot(bas_) : 0;
  u128 haut = lire_mot(haut_);
  if (rencontre || repertoire) {
    diviseurs_mot_.clear();
    if (rencontre)
      rencontre->trouver(p.mot(), bas, haut, diviseurs_mot_);
    else
      repertoire->trouver(lire_mot(q), bas, haut, diviseurs_mot_);
    return emettre_mot(sortie);
  }
  const u128 pm = p.mot(), qm = lire_mot(q);
  const bool max_pair = max_->est_pair();
  preparer_mot(f);
  double etendue = 0;  // bits below haut of the piece; 0 for all the window
  for (bool premier = true;;) {
    u128 b = bas;
    if (etendue > 0) {
      const auto l = static_cast<u128>(static_cast<long double>(haut) / std::exp2l(etendue));
      b = std::min(haut, std::max(b, l));
    }
    bas_mot_ = b;
    haut_mot_ = haut;
    diviseurs_mot_.clear();
    plein_ = false;
    if (produits_mot_[0] >= bas_mot_) generer_mot(0, 1);
    if (plein_) {
      // Never 0 again, even for a window too narrow for a double to tell
      // its ends apart: pieces end as single values, which cannot overflow.
      etendue = etendue > 0 ? etendue / 4
                            : std::max(1e-9, std::log2(static_cast<double>(haut) / std::max<double>(1, b)) / 4);
      continue;
    }
    if (!premier && !sortie.receveur->continuer()) {
      // The largest a with p·a − q <= haut, on the grid of Max.
      u128 a = (haut + qm) / pm;
      if (z_ == 2 && ((a & 1) == 0) != max_pair) --a;
      ecrire_mot(sortie.reprise, a);
      return false;
    }
    premier = false;
    if (!emettre_mot(sortie)) return false;
    if (b <= bas) return true;
    haut = b - 1;
    if (etendue > 0 && diviseurs_mot_.size() < par_morceau_ / 8) etendue *= 2;
  }
}

// The pairs of the divisors listed, by decreasing a: a = (u + q)/p grows
// with u. False when the receiver stopped it.
bool Grands::emettre_mot(Sortie& sortie) {
  const Entier &p = *p_, &q = *q_;
  const u128 pm = p.mot(), qm = lire_mot(q);
  const bool max_pair = max_->est_pair();
  std::sort(diviseurs_mot_.begin(), diviseurs_mot_.end(), std::greater<>());
  if (!diviseurs_mot_.empty()) fmpz_mul(q2_.get(), q.get(), q.get());
  for (const u128 u : diviseurs_mot_) {
    const u128 s = u + qm;
    if (s % pm != 0) continue;
    const u128 a = s / pm;
    if (z_ == 2 && ((a & 1) == 0) != max_pair) continue;
    ecrire_mot(a_, a);
    ecrire_mot(t_, u);
    fmpz_divexact(b_.get(), q2_.get(), t_.get());
    b_ += q;
    fmpz_divexact(b_.get(), b_.get(), p.get());
    if (convient() && !sortie.emettre(a_, b_)) return false;
  }
  return true;
}

void Grands::generer_mot(std::size_t i, u128 u) {
  if (i == puissances_.size()) {
    if (diviseurs_mot_.size() == par_morceau_) {
      plein_ = true;
      return;
    }
    diviseurs_mot_.push_back(u);
    return;
  }
  for (unsigned e = 0;; ++e) {
    if (produit_sature(u, produits_mot_[i + 1]) >= bas_mot_) generer_mot(i + 1, u);
    if (plein_ || e == puissances_[i] || __builtin_mul_overflow(u, premiers_mot_[i], &u) || u > haut_mot_) break;
  }
}

// Divisors u of q² with bas <= u <= haut, built prime by prime; a branch is
// left as soon as the primes after it can no longer bring it to bas.
void Grands::generer(std::size_t i) {
  if (i == puissances_.size()) {
    if (nb_diviseurs_ == diviseurs_.size()) diviseurs_.emplace_back();
    diviseurs_[nb_diviseurs_++] = pile_[i];
    return;
  }
  Entier& u = pile_[i + 1];
  u = pile_[i];
  for (unsigned e = 0;; ++e) {
    fmpz_mul(t_.get(), u.get(), produits_[i + 1].get());
    if (t_ >= bas_) generer(i + 1);
    if (e == puissances_[i]) break;
    fmpz_mul(u.get(), u.get(), premiers_[i].get());
    if (u > haut_) break;
  }
}

}  // namespace egyptiens
