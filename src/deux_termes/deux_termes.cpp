// The two-term solver: word arithmetic (unsigned __int128 for q² and b) while
// q fits in 62 bits, fmpz beyond. Trying the range hands each pair over as it
// is found; the divisors of a window are all found first, then handed over in
// decreasing a, the order in which the level loop would find them.
#include "deux_termes/deux_termes.hpp"

#include <algorithm>
#include <bit>
#include <numeric>
#include <tuple>
#include <type_traits>

namespace {

// Relative costs in hundredths, tuned on whole runs of 1/1 in orders 7 and 8
// (bench_recherche): trying one value of a takes two word divisions, a divisor
// of the window about a third of that; below `seuil_factorisation` values,
// trying them beats even factoring q. The timings are flat around these values.
// Counts are whole numbers that saturate: the estimate needs no more.
constexpr std::uint64_t cout_essai = 100;
constexpr std::uint64_t cout_diviseur = 35;
constexpr std::uint64_t seuil_factorisation = 24;
// Past this many divisors the window would take long to list before its
// first pair comes out; trying the range gives the pairs as it goes.
constexpr std::uint64_t diviseurs_au_plus = 1 << 22;
// Past this many values of a, trying them takes longer than fmpz_factor on
// any q it may have to split (seconds for two primes of 90 and 110 bits).
constexpr std::uint64_t essais_au_plus = 1'000'000'000'000;
// Meeting in the middle pays once p sorts out most divisors and there are
// enough of them.
constexpr std::uint64_t rencontre_p_min = 16;
constexpr std::uint64_t rencontre_tau_min = 64;
// Up to this p, a bit per residue (128 KB at most) stands for the hash table.
constexpr std::uint64_t rencontre_directe = 1 << 20;
// Its cost: each divisor of the two groups, and the setting up.
constexpr std::uint64_t cout_rencontre = 12;
constexpr std::uint64_t cout_rencontre_appel = 1000;

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;

// a·b, or the largest u64 when that overflows.
inline u64 produit_sature(u64 a, u64 b) {
  u64 r;
  return __builtin_mul_overflow(a, b, &r) ? ~u64{0} : r;
}


void ecrire_mot(Entier& e, u128 v) {
  fmpz_set_uiui(e.get(), static_cast<mp_limb_t>(v >> 64), static_cast<mp_limb_t>(v));
}

// (a·b) mod n for a, b < n.
inline u64 mulmod(u64 a, u64 b, u64 n) {
#if defined(__x86_64__)
  const u128 produit = static_cast<u128>(a) * b;
  u64 quotient, reste;
  __asm__("divq %4"
          : "=a"(quotient), "=d"(reste)
          : "a"(static_cast<u64>(produit)), "d"(static_cast<u64>(produit >> 64)), "rm"(n));
  (void)quotient;
  return reste;
#else
  return static_cast<u64>(static_cast<u128>(a) * b % n);
#endif
}

// Arithmetic modulo a fixed n without dividing: its reciprocal, found once,
// serves every reduction (FLINT's preinverted division), and Shoup's
// quotient every product by a fixed factor.
struct Modulo {
  u64 n, normalise, reciproque;
  unsigned decalage;

  explicit Modulo(u64 m)
      : n(m),
        normalise(m << __builtin_clzll(m)),
        reciproque(n_preinvert_limb(m)),
        decalage(static_cast<unsigned>(__builtin_clzll(m))) {}
  u64 reduire(u64 a) const {
    if (a < n) return a;
    const u64 haut = decalage == 0 ? 0 : a >> (64 - decalage);
    mp_limb_t quotient, reste;
    udiv_qrnnd_preinv(quotient, reste, haut, a << decalage, normalise, reciproque);
    (void)quotient;
    return reste >> decalage;
  }
  // floor(w·2^64/n) for w < n, the quotient n_mulmod_shoup wants.
  u64 shoup(u64 w) const {
    mp_limb_t quotient, reste;
    udiv_qrnnd_preinv(quotient, reste, w << decalage, 0, normalise, reciproque);
    (void)reste;
    return quotient;
  }
};

// The primes split into two groups to meet in the middle: half of the
// first's divisors are looked up, all of the second's filed, so the first
// gets about twice as many. By decreasing count, each prime to the first
// group unless it already has twice the second's. nombres[j] is the count
// prime j brings (its exponent in q² plus one); groupes[j], when asked for,
// receives its group, 0 or 1. Returns the two groups' counts.
std::pair<u64, u64> repartir(std::size_t k, const unsigned* nombres, int* groupes) {
  // Most primes of q are there once, count 3, and come last as they are:
  // only the others are sorted.
  std::size_t ordre[DeuxTermes::premiers_par_mot];
  std::size_t n = 0;
  for (std::size_t j = 0; j < k; ++j) {
    if (nombres[j] <= 3) continue;
    std::size_t l = n++;
    for (; l > 0 && nombres[ordre[l - 1]] < nombres[j]; --l) ordre[l] = ordre[l - 1];
    ordre[l] = j;
  }
  for (std::size_t j = 0; j < k; ++j)
    if (nombres[j] <= 3) ordre[n++] = j;
  u64 tau_a = 1, tau_b = 1;
  for (std::size_t i = 0; i < k; ++i) {
    const std::size_t j = ordre[i];
    const bool premier_groupe = tau_a <= 2 * tau_b;
    (premier_groupe ? tau_a : tau_b) *= nombres[j];
    if (groupes) groupes[j] = premier_groupe ? 0 : 1;
  }
  return {tau_a, tau_b};
}

}  // namespace

bool DeuxTermes::poser(const Entier& p, const Entier& q, const Entier& Min, const Entier& Max, const Donnees& d,
                       unsigned z) {
  if (!reglage_.grands && p.est_mot() && q.est_mot() && Min.est_mot() && Max.est_mot())
    return poser_mot(p.mot(), q.mot(), Min.mot(), Max.mot(), d, z);
  d_ = &d;
  z_ = z;
  mot_ = false;
  p_g_ = &p;
  q_g_ = &q;
  min_g_ = &Min;
  max_g_ = &Max;
  if (reglage_.elagage) etroit_grand(p, q, Min, Max);
  if (Max < *min_g_) {
    valeurs_ = 0;
  } else {
    fmpz_sub(t_.get(), Max.get(), min_g_->get());
    fmpz_fdiv_q_ui(t_.get(), t_.get(), z_);
    valeurs_ = fmpz_cmp_ui(t_.get(), ~u64{0} - 1) >= 0 ? ~u64{0} : fmpz_get_ui(t_.get()) + 1;
  }
  return choisir();
}

bool DeuxTermes::poser_mot(u64 p, u64 q, u64 Min, u64 Max, const Donnees& d, unsigned z) {
  d_ = &d;
  z_ = z;
  mot_ = true;
  p_ = p;
  q_ = q;
  min_ = Min;
  max_ = Max;
  M_ = 0;
  if (d.M.est_mot()) {
    M_ = d.M.mot();  // a word, as it mostly is: no call
  } else if (d.M != 0 && fmpz_bits(d.M.get()) <= 128) {
    mp_limb_t hi = 0, lo = 0;
    fmpz_get_uiui(&hi, &lo, d.M.get());
    M_ = (static_cast<u128>(hi) << 64) | lo;
  }
  if (reglage_.elagage) etroit_mot();
  valeurs_ = max_ < min_ ? 0 : (max_ - min_) / z_ + 1;
  return choisir();
}

bool DeuxTermes::choisir() const {
  if (valeurs_ == 0) return false;
  switch (reglage_.strategie) {
    case Strategie::essais: return false;
    case Strategie::diviseurs:
    case Strategie::rencontre: return true;
    case Strategie::choix: break;
  }
  return valeurs_ > seuil_factorisation;
}

// b <= M', the largest value of the parity up to M, leaves 1/a = p/q − 1/b
// at most p/q − 1/M', so a >= q·M'/(p·M' − q): Min rises to that, on the
// grid of Max.
void DeuxTermes::etroit_mot() {
  const Donnees& d = *d_;
  if (M_ == 0 || !d.M.est_mot() || max_ < min_) return;
  const u64 M = static_cast<u64>(M_) - (mauvaise_parite_mot(d, static_cast<u64>(M_)) ? 1 : 0);
  const u128 pM = static_cast<u128>(p_) * M;
  if (pM <= q_) {
    min_ = max_ + 1;
    return;
  }
  const u128 w = pM - q_;
  const u128 bas = (static_cast<u128>(q_) * M + w - 1) / w;
  if (bas <= min_) return;
  if (bas > max_) {
    min_ = max_ + 1;
    return;
  }
  min_ = static_cast<u64>(bas) + (max_ - static_cast<u64>(bas)) % z_;
}

void DeuxTermes::etroit_grand(const Entier& p, const Entier& q, const Entier& Min, const Entier& Max) {
  const Donnees& d = *d_;
  if (d.M == 0 || Max < Min) return;
  s_ = d.M;
  if (mauvaise_parite(d, s_)) s_ -= 1;
  fmpz_mul(t_.get(), p.get(), s_.get());
  t_ -= q;
  if (t_.signe() <= 0) {
    min_etroit_g_ = Max;
    min_etroit_g_ += 1;
  } else {
    fmpz_mul(s_.get(), q.get(), s_.get());
    fmpz_cdiv_q(s_.get(), s_.get(), t_.get());
    if (s_ <= Min) return;
    if (z_ == 2 && s_.est_pair() != Max.est_pair()) s_ += 1;
    min_etroit_g_ = s_;
  }
  min_g_ = &min_etroit_g_;
}

bool DeuxTermes::factoriser_a_tout_prix() const {
  return reglage_.strategie != Strategie::essais && valeurs_ > essais_au_plus;
}

bool DeuxTermes::diviseurs_moins_chers(const Factorisation& f) {
  tau_ = 1;
  for (std::size_t j = 0; j < f.nombre; ++j) tau_ = produit_sature(tau_, 2 * f.exposants[j] + 1);
  if (tau_ > diviseurs_au_plus) return false;
  rencontre_ = mot_ && (reglage_.strategie == Strategie::rencontre ||
                        (reglage_.strategie == Strategie::choix && p_ >= rencontre_p_min && tau_ >= rencontre_tau_min));
  if (rencontre_) {
    // Met in the middle: the divisors rencontre_mot lists in its two
    // groups, which it takes from here.
    unsigned nombres[premiers_par_mot] = {};
    for (std::size_t j = 0; j < f.nombre; ++j) nombres[j] = static_cast<unsigned>(2 * f.exposants[j] + 1);
    std::tie(tau_a_, tau_b_) = repartir(f.nombre, nombres, groupes_);
  }
  if (reglage_.strategie != Strategie::choix) return true;
  const u128 essais = static_cast<u128>(valeurs_) * cout_essai;
  return static_cast<u128>((tau_ + 1) / 2) * cout_diviseur < essais ||
         (rencontre_ && cout_rencontre_appel + static_cast<u128>((tau_a_ + 1) / 2 + tau_b_) * cout_rencontre < essais);
}

bool DeuxTermes::resoudre(const Factorisation* f, Entier& a, Entier& b, Receveur& receveur) {
  compte_ = false;
  return trouver(f, a, b, receveur);
}

bool DeuxTermes::compter(const Factorisation* f, std::uint64_t& nombre, Entier& a, Entier& b, Entier& a_fin,
                         Entier& b_fin, Receveur& receveur) {
  compte_ = true;
  nombre_ = 0;
  a_fin_ = &a_fin;
  b_fin_ = &b_fin;
  const bool fini = trouver(f, a, b, receveur);
  nombre = nombre_;
  if (mot_ && nombre_ > 0) {
    ecrire_mot(a, a_premier_);
    ecrire_mot(b, b_premier_);
    ecrire_mot(a_fin, a_dernier_);
    ecrire_mot(b_fin, b_dernier_);
  }
  return fini;
}

bool DeuxTermes::trouver(const Factorisation* f, Entier& a, Entier& b, Receveur& receveur) {
  if (valeurs_ == 0) return true;
  a_sortie_ = &a;
  b_sortie_ = &b;
  receveur_ = &receveur;
  const bool diviseurs = f != nullptr && reglage_.strategie != Strategie::essais && diviseurs_moins_chers(*f);
  if (mot_) return diviseurs ? diviseurs_mot(*f) : essayer_mot();
  return diviseurs ? diviseurs_grand(*f) : essayer_grand();
}

// --- Word path -------------------------------------------------------------

bool DeuxTermes::convient_mot(u64 a, u128 b) const {
  const Donnees& d = *d_;
  if ((d.Parite == 1 && (b & 1) == 0) || (d.Parite == 2 && (b & 1) == 1)) return false;
  if (M_ != 0 && b > M_) return false;
  return b >= static_cast<u128>(a) + d.T;
}

bool DeuxTermes::emettre_mot(u64 a, u128 b) {
  if (compte_) {
    noter_mot(a, b);
    return true;
  }
  fmpz_set_ui(a_sortie_->get(), a);
  ecrire_mot(*b_sortie_, b);
  return receveur_->recevoir();
}

void DeuxTermes::noter_mot(u64 a, u128 b) {
  if (nombre_++ == 0) {
    a_premier_ = a;
    b_premier_ = b;
  }
  a_dernier_ = a;
  b_dernier_ = b;
}

bool DeuxTermes::essayer_mot() {
  u64 avant_question = questions_ + 1;  // a first value before the first question
  for (u64 a = max_;; a -= z_) {
    if (--avant_question == 0) {
      if (!receveur_->continuer()) {
        fmpz_set_ui(reprise_.get(), a);
        return false;
      }
      avant_question = questions_;
    }
    const u64 t = p_ * a - q_;  // 1 <= t <= q, since p·a <= 2q < 2^63
    const u64 r = q_ % t;
    if (mulmod(r, r, t) == 0) {  // t divides q²
      const u128 b = static_cast<u128>(q_) * a / t;
      if (convient_mot(a, b) && !emettre_mot(a, b)) return false;
    }
    if (a < min_ + z_) return true;
  }
}

bool DeuxTermes::diviseurs_mot(const Factorisation& f) {
  bas_ = p_ * min_ - q_;
  haut_ = p_ * max_ - q_;
  u128 pM;
  if (M_ != 0 && !__builtin_mul_overflow(static_cast<u128>(p_), M_, &pM)) {
    // b <= M means p·b − q = q²/u <= p·M − q, so u >= q²/(p·M − q); past
    // 128 bits p·M − q passes q² and leaves every u.
    if (pM <= q_) return true;
    const u128 w = pM - q_;
    const u128 q2 = static_cast<u128>(q_) * q_;
    if (w < q2) {
      const u128 plancher = (q2 + w - 1) / w;
      if (plancher > haut_) return true;
      bas_ = std::max<u64>(bas_, static_cast<u64>(plancher));
    }
  }
  const std::size_t k = f.nombre;
  premiers_mot_.resize(k);
  puissances_.resize(k);
  produits_mot_.resize(k + 1);
  for (std::size_t j = 0; j < k; ++j) {
    premiers_mot_[j] = f.premiers[j].mot();
    puissances_[j] = static_cast<unsigned>(2 * f.exposants[j]);
  }
  // Walking the divisors, large primes first: the bounds then cut whole
  // subtrees early. Meeting in the middle keeps the order of its split.
  if (!rencontre_) {
    for (std::size_t j = 1; j < k; ++j)
      for (std::size_t l = j; l > 0 && premiers_mot_[l - 1] < premiers_mot_[l]; --l) {
        std::swap(premiers_mot_[l - 1], premiers_mot_[l]);
        std::swap(puissances_[l - 1], puissances_[l]);
      }
  }
  if (compte_ && p_ == 1 && forme_close_mot()) return true;
  multiple_p_ = Multiple(p_);
  if (rencontre_ || (tau_ + 1) / 2 <= questions_) return fenetre_mot(rencontre_);
  // A long window, in pieces from the top, each the lower half of the one
  // above, with a question between two pieces: it can be cut there.
  const u64 bas = bas_;
  for (u64 haut = haut_;;) {
    bas_ = std::max(bas, haut / 2 + 1);
    haut_ = haut;
    if (!fenetre_mot(false)) return false;
    if (bas_ == bas) return true;
    haut = bas_ - 1;
    // The largest a on the grid of max with p·a − q <= haut.
    const u64 a = (haut + q_) / p_;
    if (!receveur_->continuer()) {
      fmpz_set_ui(reprise_.get(), a - (max_ - a) % z_);
      return false;
    }
  }
}

// The pairs of the divisors of q² in [bas, haut] with u ≡ −q (mod p), by
// decreasing a. False when the receiver stopped it.
bool DeuxTermes::fenetre_mot(bool rencontre) {
  const std::size_t k = premiers_mot_.size();
  diviseurs_mot_.clear();
  if (rencontre) {
    rencontre_mot();
  } else if (k == 0) {
    if (bas_ <= 1 && multiple_p_.de(1 + q_)) diviseurs_mot_.push_back(1);
  } else {
    plafonds_.resize(k);
    for (std::size_t j = 0; j < k; ++j) plafonds_[j] = haut_ / premiers_mot_[j];
    constexpr u128 sature = static_cast<u128>(1) << 126;
    produits_mot_[k] = 1;
    for (std::size_t j = k; j-- > 0;) {
      u128 v = produits_mot_[j + 1];
      for (unsigned e = 0; e < puissances_[j] && v < sature; ++e) v *= premiers_mot_[j];
      produits_mot_[j] = std::min(v, sature);
    }
    seuils_.resize(k);
    for (std::size_t j = 0; j < k; ++j) {
      const u128 suite = produits_mot_[j + 1];
      seuils_[j] = suite >= bas_ ? 0 : static_cast<u64>((bas_ + suite - 1) / suite);
    }
    if (produits_mot_[0] >= bas_) generer_mot(0, 1);
  }
  if (compte_) {
    compter_diviseurs_mot();
    return true;
  }

  paires_mot_.clear();
  const u128 q2 = static_cast<u128>(q_) * q_;
  for (const u64 u : diviseurs_mot_) {  // all with u ≡ −q (mod p)
    const u64 a = multiple_p_.quotient(u + q_);
    if (z_ == 2 && ((max_ - a) & 1) != 0) continue;
    const u128 b = (q2 / u + q_) / p_;
    if (convient_mot(a, b)) paires_mot_.emplace_back(a, b);
  }
  // By decreasing a; a few pairs as a rule, which insertion sorts fastest.
  if (paires_mot_.size() > 16) {
    std::sort(paires_mot_.begin(), paires_mot_.end(),
              [](const auto& x, const auto& y) { return x.first > y.first; });
  } else {
    for (std::size_t j = 1; j < paires_mot_.size(); ++j)
      for (std::size_t l = j; l > 0 && paires_mot_[l - 1].first < paires_mot_[l].first; --l)
        std::swap(paires_mot_[l - 1], paires_mot_[l]);
  }
  for (const auto& [a, b] : paires_mot_)
    if (!emettre_mot(a, b)) return false;
  return true;
}

// The divisors found, all with u ≡ −q (mod p), counted as the pairs above
// would be; b is worked out only where a test needs it. With p odd, b has the
// parity of q + q²/u, and q²/u is odd when u holds every 2 of q². Below
// q − p·T, b − a = (q²/u − u)/p >= (q − u)/p leaves b >= a + T; the maximum
// is in bas already.
void DeuxTermes::compter_diviseurs_mot() {
  const Donnees& d = *d_;
  const u128 q2 = static_cast<u128>(q_) * q_;
  const int deux_de_q2 = 2 * __builtin_ctzll(q_);
  const u128 ecart = static_cast<u128>(p_) * d.T;
  const u64 sans_ecart = ecart <= q_ ? q_ - static_cast<u64>(ecart) : 0;
  // A long window comes in pieces from the top: the first pair is the first
  // piece's, the last the latest's.
  const std::uint64_t avant = nombre_;
  u64 u_haut = 0, u_bas = 0;
  for (const u64 u : diviseurs_mot_) {
    const u64 a = multiple_p_.quotient(u + q_);
    if (z_ == 2 && ((max_ - a) & 1) != 0) continue;
    if (d.Parite != 0) {
      const bool b_impair = (p_ & 1) != 0 ? (__builtin_ctzll(u) == deux_de_q2) != ((q_ & 1) != 0)
                                          : (((q2 / u + q_) / p_) & 1) != 0;
      if (b_impair != (d.Parite == 1)) continue;
    }
    if (u > sans_ecart && !convient_mot(a, (q2 / u + q_) / p_)) continue;
    if (nombre_++ == avant) u_haut = u_bas = u;
    u_haut = std::max(u_haut, u);
    u_bas = std::min(u_bas, u);
  }
  if (nombre_ == avant) return;
  if (avant == 0) {
    a_premier_ = multiple_p_.quotient(u_haut + q_);
    b_premier_ = (q2 / u_haut + q_) / p_;
  }
  a_dernier_ = multiple_p_.quotient(u_bas + q_);
  b_dernier_ = (q2 / u_bas + q_) / p_;
}

// p = 1: each divisor u of q² gives a = q + u and b = q + q²/u. Under odd
// parity none does (a + b is even over ab odd); under even parity those with
// a and b even are the u of S, whose exponent of 2 runs from 1 to 2e − 1
// when q = 2^e·m, e >= 1, and that are all the divisors when q is odd. S
// holds q and is closed under u ↔ q²/u, so (|S| + 1)/2 of it lies up to q,
// one less below q as Type 2 wants (b − a = q²/u − u then passes T). When
// the window holds all of them, the count comes from the exponents alone;
// false when it cuts them, or the grid of a is not that of S.
bool DeuxTermes::forme_close_mot() {
  const Donnees& d = *d_;
  if (d.Parite == 1) return true;
  if (z_ != (d.Parite == 0 ? 1u : 2u)) return false;
  const std::size_t k = premiers_mot_.size();
  etendues_.resize(k);
  u64 taille = 1, plus_petit = 1;
  for (std::size_t j = 0; j < k; ++j) {
    etendues_[j] = puissances_[j];
    if (d.Parite == 2 && premiers_mot_[j] == 2) {
      etendues_[j] -= 2;
      plus_petit = 2;
    }
    taille *= etendues_[j] + 1;
  }
  const u64 plus_grand_voulu = d.T == 0 ? q_ : q_ - 1;
  if (bas_ > plus_petit || haut_ < plus_grand_voulu) return false;
  if (z_ == 2 && ((max_ ^ (q_ + plus_petit)) & 1) != 0) return false;
  const u64 nombre = d.T == 0 ? (taille + 1) / 2 : (taille - 1) / 2;
  if (nombre == 0) return true;
  u64 premier = q_;
  if (d.T != 0) {
    // The largest u of S below q, by branch and bound.
    constexpr u128 sature = static_cast<u128>(1) << 126;
    produits_mot_.resize(k + 1);
    produits_mot_[k] = 1;
    for (std::size_t j = k; j-- > 0;) {
      u128 v = produits_mot_[j + 1];
      for (unsigned e = 0; e < etendues_[j] && v < sature; ++e) v *= premiers_mot_[j];
      produits_mot_[j] = std::min(v, sature);
    }
    premier = 0;
    plus_grand_mot(0, plus_petit, premier);
  }
  const u128 q2 = static_cast<u128>(q_) * q_;
  nombre_ = nombre;
  a_premier_ = q_ + premier;
  b_premier_ = q2 / premier + q_;
  a_dernier_ = q_ + plus_petit;
  b_dernier_ = q2 / plus_petit + q_;
  return true;
}

// Raises `meilleur` to the largest u of S below q that u (below q already)
// times powers of primes i on, each within its span, can reach.
void DeuxTermes::plus_grand_mot(std::size_t i, u64 u, u64& meilleur) const {
  meilleur = std::max(meilleur, u);
  if (i == premiers_mot_.size() || meilleur == q_ - 1) return;
  if (static_cast<u128>(u) * produits_mot_[i] <= meilleur) return;
  const u64 pr = premiers_mot_[i];
  u64 valeurs[128];
  unsigned e = 0;
  valeurs[0] = u;
  while (e < etendues_[i] && static_cast<u128>(valeurs[e]) * pr < q_) {
    valeurs[e + 1] = valeurs[e] * pr;
    ++e;
  }
  for (;; --e) {
    plus_grand_mot(i + 1, valeurs[e], meilleur);
    if (e == 0) return;
  }
}

// Divisors u of q² with bas <= u <= haut, built prime by prime; a branch is
// left as soon as it can no longer reach bas (u below seuils_[i]) or has
// passed haut (u above plafonds_[i] before the next factor).
void DeuxTermes::generer_mot(std::size_t i, u64 u) {
  const u64 pr = premiers_mot_[i], plafond = plafonds_[i];
  const unsigned puissance = puissances_[i];
  if (i + 1 == premiers_mot_.size()) {
    for (unsigned e = 0;; ++e) {
      if (u >= bas_ && multiple_p_.de(u + q_)) diviseurs_mot_.push_back(u);
      if (e == puissance || u > plafond) return;
      u *= pr;
    }
  }
  const u64 seuil = seuils_[i];
  for (unsigned e = 0;; ++e) {
    if (u >= seuil) generer_mot(i + 1, u);
    if (e == puissance || u > plafond) return;
    u *= pr;
  }
}

// The divisors of q² with u ≡ −q (mod p) by meeting in the middle. The
// primes of q go into two groups, q = q_A·q_B; a divisor is α·β with α | q_A²
// and β = q_B²/β' for some β' | q_B². Multiplied through by β'/q_B,
// α·β ≡ −q becomes α·q_B ≡ −q_A·β' (mod p): no inverse modulo p. The β' are
// filed by −q_A·β' mod p, each α looks up α·q_B mod p. The solutions are
// closed under u ↔ q²/u, which maps α to q_A²/α: only the α up to q_A are
// looked up, and each match (α, β') stands for α·q_B²/β' and for
// (q_A²/α)·β', whose product is q²; the window, within [1, q], takes the one
// up to q. Costs about τ_A/2 + τ_B steps instead of the τ/2 of the window.
void DeuxTermes::rencontre_mot() {
  const std::size_t k = premiers_mot_.size();
  u64 q_a = 1;
  for (std::size_t j = 0; j < k; ++j)
    if (groupes_[j] == 0)
      for (unsigned e = 0; e < puissances_[j] / 2; ++e) q_a *= premiers_mot_[j];
  const u64 q_b = q_ / q_a;
  // β' <= q_B², in a word unless q_B passes 2^32.
  if (q_b >> 32 == 0)
    rencontre_groupes(q_a, q_b, betas_);
  else
    rencontre_groupes(q_a, q_b, grands_betas_);
}

template <class V>
void DeuxTermes::rencontre_groupes(u64 q_a, u64 q_b, std::vector<V>& betas_v) {
  const Modulo mod(p_);
  const std::size_t k = premiers_mot_.size();
  // A group's divisors up to `plafond`, each with its key, `depart` times
  // its residue mod p.
  auto lister = [&](int g, u128 plafond, u64 depart, auto* valeurs, u64* cles) {
    using Valeur = std::remove_reference_t<decltype(valeurs[0])>;
    const u64 modulo = p_;  // a local: the stores below cannot touch it
    valeurs[0] = 1;
    cles[0] = depart;
    std::size_t n = 1;
    for (std::size_t j = 0; j < k; ++j) {
      if (groupes_[j] != g) continue;
      const u64 pr = premiers_mot_[j];
      const u64 facteur = mod.reduire(pr);
      const u64 facteur_pre = mod.shoup(facteur);  // p < 2^62, as Shoup's product needs
      const unsigned puissance = puissances_[j];
      const std::size_t deja = n;
      for (std::size_t l = 0; l < deja; ++l) {
        Valeur u = valeurs[l];
        u64 r = cles[l];
        for (unsigned e = 0; e < puissance; ++e) {
          const u128 suivant = static_cast<u128>(u) * pr;  // α·pr < 2^124, β'·pr <= q_B²
          if (suivant > plafond) break;
          u = static_cast<Valeur>(suivant);
          r = n_mulmod_shoup(facteur, r, facteur_pre, modulo);
          valeurs[n] = u;
          cles[n] = r;
          ++n;
        }
      }
    }
    return n;
  };
  if (alphas_.size() < tau_a_) {
    alphas_.resize(tau_a_);
    cles_alpha_.resize(tau_a_);
  }
  if (betas_v.size() < tau_b_) {
    betas_v.resize(tau_b_);
    cles_beta_.resize(tau_b_);
  }
  const u64 q_a_mod_p = mod.reduire(q_a);
  const std::size_t na = lister(0, q_a, mod.reduire(q_b), alphas_.data(), cles_alpha_.data());
  const std::size_t nb =
      lister(1, ~u128{0}, q_a_mod_p == 0 ? 0 : p_ - q_a_mod_p, betas_v.data(), cles_beta_.data());

  const u64 bas = bas_, haut = haut_;
  const V q_b2 = static_cast<V>(static_cast<u128>(q_b) * q_b);  // V holds every β', so q_B² too
  const u128 q_a2 = static_cast<u128>(q_a) * q_a;
  const u64* const alphas = alphas_.data();
  const u64* const cles_alpha = cles_alpha_.data();
  const V* const betas = betas_v.data();
  const u64* const cles_beta = cles_beta_.data();
  // α·q_B²/β' <= q exactly when α·q_B <= q_A·β'. At α = q_A the other one
  // is the match with q_B²/β', found on its own.
  const auto apparier = [&](std::size_t l, std::size_t m) {
    const u64 alpha = alphas[l];
    const V beta_prime = betas[m];
    u128 u;
    if (static_cast<u128>(alpha) * q_b <= static_cast<u128>(q_a) * beta_prime)
      u = alpha * static_cast<u128>(q_b2 / beta_prime);
    else if (alpha != q_a)
      u = (q_a2 >> 64 == 0 ? static_cast<u64>(q_a2) / alpha : q_a2 / alpha) * beta_prime;
    else
      return;
    if (u >= bas && u <= haut) diviseurs_mot_.push_back(static_cast<u64>(u));
  };

  if (p_ <= rencontre_directe) {
    // A bit per residue, cleared again at the end: a look-up that hits
    // has a match, found among the β' (two or so per problem).
    if (presents_.size() < (p_ >> 6) + 1) presents_.resize((p_ >> 6) + 1);
    u64* const presents = presents_.data();
    for (std::size_t m = 0; m < nb; ++m) presents[cles_beta[m] >> 6] |= u64{1} << (cles_beta[m] & 63);
    for (std::size_t l = 0; l < na; ++l) {
      const u64 cle = cles_alpha[l];
      if ((presents[cle >> 6] >> (cle & 63) & 1) == 0) continue;
      for (std::size_t m = 0; m < nb; ++m)
        if (cles_beta[m] == cle) apparier(l, m);
    }
    for (std::size_t m = 0; m < nb; ++m) presents[cles_beta[m] >> 6] = 0;
    return;
  }

  // Beyond, the β' are filed by key in chains from a table of about 2·nb
  // heads, and marked in a bit filter 32 times as wide: most look-ups miss,
  // and the filter tells so without the branch on the chain, hard to predict.
  const unsigned bits = std::max(1u, static_cast<unsigned>(std::bit_width(2 * nb - 1)));
  const unsigned decalage = 64 - (bits + 5);  // the filter's index from the top bits of the hash
  const auto hache = [decalage](u64 r) { return static_cast<std::size_t>((r * 0x9E3779B97F4A7C15ull) >> decalage); };
  table_.assign(std::size_t{1} << bits, -1);
  filtre_.assign(std::size_t{1} << (bits - 1), 0);
  suivant_.resize(nb);
  // Locals, so that the stores below do not make the compiler read the
  // members again.
  std::int32_t* const table = table_.data();
  std::int32_t* const suivant = suivant_.data();
  u64* const filtre = filtre_.data();
  for (std::size_t m = 0; m < nb; ++m) {
    const std::size_t f = hache(cles_beta[m]);
    filtre[f >> 6] |= u64{1} << (f & 63);
    suivant[m] = table[f >> 5];
    table[f >> 5] = static_cast<std::int32_t>(m);
  }
  for (std::size_t l = 0; l < na; ++l) {
    const u64 cle = cles_alpha[l];
    const std::size_t f = hache(cle);
    if ((filtre[f >> 6] >> (f & 63) & 1) == 0) continue;
    for (std::int32_t m = table[f >> 5]; m >= 0; m = suivant[m])
      if (cles_beta[m] == cle) apparier(l, static_cast<std::size_t>(m));
  }
}

// --- General path ------------------------------------------------------------

bool DeuxTermes::convient_grand() {
  const Donnees& d = *d_;
  if (mauvaise_parite(d, b_)) return false;
  if (d.M != 0 && b_ > d.M) return false;
  fmpz_add_ui(t_.get(), a_.get(), d.T);
  return b_ >= t_;
}

bool DeuxTermes::emettre_grand(const Entier& a, const Entier& b) {
  if (compte_) {
    if (nombre_++ == 0) {
      *a_sortie_ = a;
      *b_sortie_ = b;
    }
    *a_fin_ = a;
    *b_fin_ = b;
    return true;
  }
  *a_sortie_ = a;
  *b_sortie_ = b;
  return receveur_->recevoir();
}

bool DeuxTermes::essayer_grand() {
  const Entier &p = *p_g_, &q = *q_g_;
  fmpz_mul(q2_.get(), q.get(), q.get());
  a_ = *max_g_;
  for (u64 avant_question = questions_ + 1;;) {
    if (--avant_question == 0) {
      if (!receveur_->continuer()) {
        reprise_ = a_;
        return false;
      }
      avant_question = questions_;
    }
    fmpz_mul(s_.get(), p.get(), a_.get());
    fmpz_sub(s_.get(), s_.get(), q.get());  // p·a − q
    if (fmpz_divisible(q2_.get(), s_.get())) {
      fmpz_mul(b_.get(), q.get(), a_.get());
      fmpz_divexact(b_.get(), b_.get(), s_.get());
      if (convient_grand() && !emettre_grand(a_, b_)) return false;
    }
    fmpz_sub_ui(a_.get(), a_.get(), z_);
    if (a_ < *min_g_) return true;
  }
}

bool DeuxTermes::diviseurs_grand(const Factorisation& f) {
  const Entier &p = *p_g_, &q = *q_g_;
  const Donnees& d = *d_;
  fmpz_mul(q2_.get(), q.get(), q.get());
  fmpz_mul(bas_g_.get(), p.get(), min_g_->get());
  bas_g_ -= q;
  fmpz_mul(haut_g_.get(), p.get(), max_g_->get());
  haut_g_ -= q;
  if (d.M != 0) {
    fmpz_mul(t_.get(), p.get(), d.M.get());
    t_ -= q;
    if (t_.signe() <= 0) return true;
    fmpz_cdiv_q(s_.get(), q2_.get(), t_.get());
    if (s_ > bas_g_) bas_g_ = s_;
    if (bas_g_ > haut_g_) return true;
  }
  const std::size_t k = f.nombre;
  if (premiers_g_.size() < k) premiers_g_.resize(k);
  if (produits_g_.size() < k + 1) produits_g_.resize(k + 1);
  if (pile_.size() < k + 1) pile_.resize(k + 1);
  puissances_.resize(k);
  ordre_.resize(k);  // borrowed to sort the primes, large ones first
  std::iota(ordre_.begin(), ordre_.end(), 0);
  std::sort(ordre_.begin(), ordre_.end(),
            [&f](std::size_t x, std::size_t y) { return f.premiers[x] > f.premiers[y]; });
  for (std::size_t j = 0; j < k; ++j) {
    premiers_g_[j] = f.premiers[ordre_[j]];
    puissances_[j] = static_cast<unsigned>(2 * f.exposants[ordre_[j]]);
  }
  produits_g_[k] = 1;
  for (std::size_t j = k; j-- > 0;) {
    fmpz_pow_ui(t_.get(), premiers_g_[j].get(), puissances_[j]);
    fmpz_mul(produits_g_[j].get(), produits_g_[j + 1].get(), t_.get());
  }
  nb_diviseurs_g_ = 0;
  pile_[0] = 1;
  if (produits_g_[0] >= bas_g_) generer_grand(0);

  ordre_.clear();
  for (std::size_t j = 0; j < nb_diviseurs_g_; ++j) {
    const Entier& u = diviseurs_g_[j];
    fmpz_add(s_.get(), u.get(), q.get());
    if (!fmpz_divisible(s_.get(), p.get())) continue;
    fmpz_divexact(a_.get(), s_.get(), p.get());
    if (z_ == 2 && a_.est_pair() != max_g_->est_pair()) continue;
    fmpz_divexact(b_.get(), q2_.get(), u.get());
    b_ += q;
    fmpz_divexact(b_.get(), b_.get(), p.get());
    if (!convient_grand()) continue;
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
    if (!emettre_grand(a_g_[l], b_g_[l])) return false;
  return true;
}

void DeuxTermes::generer_grand(std::size_t i) {
  if (i == puissances_.size()) {
    if (nb_diviseurs_g_ == diviseurs_g_.size()) diviseurs_g_.emplace_back();
    diviseurs_g_[nb_diviseurs_g_++] = pile_[i];
    return;
  }
  Entier& u = pile_[i + 1];
  u = pile_[i];
  for (unsigned e = 0;; ++e) {
    fmpz_mul(t_.get(), u.get(), produits_g_[i + 1].get());
    if (t_ >= bas_g_) generer_grand(i + 1);
    if (e == puissances_[i]) break;
    fmpz_mul(u.get(), u.get(), premiers_g_[i].get());
    if (u > haut_g_) break;
  }
}
