// With q = q_A·q_B, a divisor of q² is α·q_B²/β' for α | q_A² and β' | q_B²,
// and α·β ≡ −q (mod p) becomes β' ≡ −α·q_B/q_A (mod p): q_B/q_A once for the
// problem, then a product a key. The solutions are closed under u ↔ q²/u,
// which maps β' to q_B²/β': only the β' up to q_B are filed, each match
// (α, β') standing for α·q_B²/β' and (q_A²/α)·β', of which the window takes
// the one up to q. A key below q_B is its own β', or k + p, k + 2p, ... are.
#include "deux_termes/repertoire.hpp"

#include <algorithm>
#include <bit>

#include "deux_termes/modulo.hpp"

namespace egyptiens {

namespace {

// a·b, or the largest u128 when that overflows: compared with q only.
u128 produit_sature(u128 a, u128 b) {
  u128 r;
  return __builtin_mul_overflow(a, b, &r) ? ~u128{0} : r;
}

}  // namespace

void Repertoire::preparer(const Factorisation& f, u64 p) {
  // The candidates: f's word primes, smallest first, each up to the
  // exponent it has in f or, when larger, to the power below 32, since
  // q = q'·x/g holds a small prime of q' to another power when x is its
  // multiple, as it often is; then, while there is room, the primes below 32
  // that f lacks, for the values x that they divide.
  struct Candidat {
    u64 premier;
    unsigned dans_dessus, plafond;
  };
  Candidat candidats[premiers_au_plus * 2 + 11];
  std::size_t n = 0;
  for (std::size_t j = 0; j < f.nombre && n < premiers_au_plus * 2; ++j)
    if (f.premiers[j].est_mot()) candidats[n++] = {f.premiers[j].mot(), static_cast<unsigned>(f.exposants[j]), 0};
  std::sort(candidats, candidats + n, [](const Candidat& x, const Candidat& y) { return x.premier < y.premier; });
  const std::size_t dans_f = n;
  for (const u64 l : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31})
    if (std::none_of(candidats, candidats + dans_f, [l](const Candidat& c) { return c.premier == l; }))
      candidats[n++] = {l, 0, 0};
  Candidat famille[famille_au_plus];
  std::size_t k = 0;
  u64 m = 1, tau = 1;
  for (std::size_t i = 0; i < n && k < famille_au_plus; ++i) {
    const u64 l = candidats[i].premier;
    const unsigned e = candidats[i].dans_dessus;
    unsigned c = 0;
    for (u64 puissance = l; puissance < 32; puissance *= l) ++c;
    for (const unsigned plafond : {std::max(c, e), e}) {
      u64 puissance = 1, produit;
      bool deborde = plafond == 0 || plafond > exposant_au_plus;
      for (unsigned j = 0; j < plafond && !deborde; ++j) deborde = __builtin_mul_overflow(puissance, l, &puissance);
      if (deborde || __builtin_mul_overflow(m, puissance, &produit) || produit >> 63 != 0) continue;
      if ((tau * (2 * plafond + 1) + 1) / 2 > repertories_au_plus) continue;
      m = produit;
      tau *= 2 * plafond + 1;
      famille[k++] = {l, e, plafond};
      break;
    }
  }
  // Smallest first, as repartir looks them up.
  std::sort(famille, famille + k, [](const Candidat& x, const Candidat& y) { return x.premier < y.premier; });
  u64 premiers[famille_au_plus];
  unsigned plafonds[famille_au_plus];
  for (std::size_t i = 0; i < k; ++i) {
    premiers[i] = famille[i].premier;
    plafonds[i] = famille[i].plafond;
    exposants_dessus_[i] = famille[i].dans_dessus;
  }
  // What q' holds besides the primes filed, for the hint.
  p_dessus_ = p;
  hors_famille_ = 1;
  for (std::size_t j = 0; j < f.nombre; ++j) {
    const Entier& l = f.premiers[j];
    if (l.est_mot() && std::find(premiers, premiers + k, l.mot()) != premiers + k) continue;
    for (unsigned r = 0; r < f.exposants[j]; ++r)
      if (!l.est_mot() || __builtin_mul_overflow(hors_famille_, l.mot(), &hors_famille_)) hors_famille_ = 0;
  }
  actif_ = k != 0;
  if (k == k_ && std::equal(premiers, premiers + k, premiers_) && std::equal(plafonds, plafonds + k, plafonds_))
    return;
  k_ = k;
  std::copy(premiers, premiers + k, premiers_);
  std::copy(plafonds, plafonds + k, plafonds_);
  m_ = m;
  if (k == 0) return;
  const std::size_t places = std::bit_ceil(std::max<std::size_t>(64, 2 * ((tau + 1) / 2)));
  decalage_ = 64 - static_cast<unsigned>(std::countr_zero(places));
  decalage_filtre_ = decalage_ - 4;
  table_.assign(places, 0);
  exposants_.assign(places, 0);
  filtre_.assign(places / 4, 0);
  filer(0, 1, 0);
}

// The divisors of m² up to m, prime by prime: a branch ends once it passes m.
void Repertoire::filer(std::size_t j, u64 d, u64 exposants) {
  if (j == k_) {
    const u64 f = hache(d) >> decalage_filtre_;
    filtre_[f >> 6] |= u64{1} << (f & 63);
    std::size_t place = hache(d) >> decalage_;
    while (table_[place] != 0) place = (place + 1) & (table_.size() - 1);
    table_[place] = d;
    exposants_[place] = exposants;
    return;
  }
  for (u64 e = 0;; ++e) {
    filer(j + 1, d, exposants | e << (4 * j));
    if (e == 2 * plafonds_[j] || __builtin_mul_overflow(d, premiers_[j], &d) || d > m_) return;
  }
}

bool Repertoire::convient(u64 exposants) const {
  for (std::size_t i = 0; i < k_; ++i, exposants >>= 4)
    if ((exposants & 15) > limites_[i]) return false;
  return true;
}

u64 Repertoire::repartir(const Factorisation& f, u64 p, u64 g) {
  if (!actif_ || p < 2 || f.nombre > premiers_au_plus) return 0;
  p_ = p;
  g_ = g;
  q_b_ = 1;
  k_a_ = 0;
  tau_a_ = 1;
  std::fill(limites_, limites_ + k_, 0);
  u64 puissances_b[famille_au_plus];  // each filed prime's power in q_B
  const auto vers_a = [this](u128 l, unsigned e) {
    premiers_a_[k_a_] = l;
    puissances_a_[k_a_++] = 2 * e;
    tau_a_ = tau_a_ > (u64{1} << 40) ? tau_a_ : tau_a_ * (2 * e + 1);
  };
  for (std::size_t j = 0; j < f.nombre; ++j) {
    const Entier& l = f.premiers[j];
    const auto e = static_cast<unsigned>(f.exposants[j]);
    // Its place in the family, smallest first, or k_; most of x's primes
    // pass them all.
    const u64 v = l.est_mot() ? l.mot() : 0;
    std::size_t i = v == 0 || v > premiers_[k_ - 1] ? k_ : 0;
    while (i < k_ && premiers_[i] < v) ++i;
    if (i == k_ || premiers_[i] != v || e > plafonds_[i]) {
      vers_a(v != 0 ? v : lire_mot(l), e);
      continue;
    }
    limites_[i] = static_cast<unsigned char>(2 * e);
    u64 puissance = 1;
    for (unsigned r = 0; r < e; ++r) puissance *= premiers_[i];  // within m
    puissances_b[i] = puissance;
    q_b_ *= puissance;
  }
  // The largest filed primes first: each moved to q_A multiplies the keys
  // by 2e + 1 and divides the candidates of a key, 1 + q_B/p, by its power.
  for (std::size_t i = k_; i-- > 0 && q_b_ > p;) {
    if (limites_[i] == 0) continue;
    const double sondes = static_cast<double>(q_b_) / static_cast<double>(p);
    if ((limites_[i] + 1.0) * (1 + sondes / static_cast<double>(puissances_b[i])) >= 1 + sondes) break;
    vers_a(premiers_[i], limites_[i] / 2);
    limites_[i] = 0;
    q_b_ /= puissances_b[i];
  }
  if (q_b_ == 1 || tau_a_ > (u64{1} << 24)) return 0;
  return tau_a_ + tau_a_ * (q_b_ / p);
}

// q_B/q_A = q_B²/q mod p. With q = q'x/g and p·g = p'x − q', p'·q − q'·p is
// q'²/g, so that q_B²/q ≡ p'·g·(q_B/q')² (mod p): the inverse of what q'
// has more of than q_B, a few of its primes or nothing, instead of that of
// q_A. The hint is checked; without it, or when it fails, q_A is inverted.
template <class W>
u64 Repertoire::q_b_sur_q(const Modulo& mod, W q, u64 q_a) const {
  const u64 p = p_, q_b = mod.reduire(q_b_);
  if (g_ != 0 && p_dessus_ != 0 && hors_famille_ != 0) {
    // p'·g·(q_B/q')² = p'·g·t²/s², s what q' has more of than q_B, t what
    // q_B has more of than q'.
    u64 s = hors_famille_, t = 1;
    bool deborde = false;
    for (std::size_t i = 0; i < k_; ++i) {
      const unsigned dans_q_b = limites_[i] / 2, dans_dessus = exposants_dessus_[i];
      for (unsigned e = dans_q_b; e < dans_dessus; ++e) deborde |= __builtin_mul_overflow(s, premiers_[i], &s);
      for (unsigned e = dans_dessus; e < dans_q_b; ++e) deborde |= __builtin_mul_overflow(t, premiers_[i], &t);
    }
    // s is small beside p, its inverse a short Euclid.
    u64 inverse = 1;
    if (!deborde && (s == 1 || n_gcdinv(&inverse, mod.reduire(s), p) == 1)) {
      const u64 t_sur_s = mod.produit(mod.reduire(t), inverse);
      const u64 c = mod.produit(mod.produit(mod.reduire(p_dessus_), mod.reduire(g_)), mod.produit(t_sur_s, t_sur_s));
      if (mod.produit(c, mod.reduire(q)) == mod.produit(q_b, q_b)) return c;
    }
  }
  return mod.produit(q_b, n_invmod(q_a, p));
}

template <class W>
void Repertoire::trouver(W q, W bas, W haut, std::vector<W>& diviseurs) {
  const u64 p = p_, q_b = q_b_;
  const Modulo mod(p);
  // q_A's primes mod p, with Shoup's quotients, and q_A mod p from them: no
  // division but the reciprocal of p and the one inverse.
  u64 facteurs[premiers_au_plus], facteurs_pre[premiers_au_plus];
  u64 q_a = 1;
  for (std::size_t i = 0; i < k_a_; ++i) {
    facteurs[i] = mod.reduire(premiers_a_[i]);
    facteurs_pre[i] = mod.shoup(facteurs[i]);
    for (unsigned e = 0; e < puissances_a_[i] / 2; ++e) q_a = mod.par(facteurs[i], facteurs_pre[i], q_a);
  }
  const u64 c = q_b_sur_q(mod, q, q_a);
  const u128 q_b2 = static_cast<u128>(q_b) * q_b;
  // α from its index, the exponents in the order of the listing; the one of
  // α·q_B²/β' and (q_A²/α)·β' up to q. At β' = q_B the two are the matches
  // of α and of q_A²/α, each taken by the one at most q_A.
  const auto apparier = [&](std::size_t l, u64 beta) {
    u128 alpha = 1, complement = 1;
    for (std::size_t i = 0; i < k_a_; ++i) {
      const unsigned puissance = puissances_a_[i];
      const auto e = static_cast<unsigned>(l % (puissance + 1));
      l /= puissance + 1;
      for (unsigned j = 0; j < puissance; ++j) {
        if (j < e)
          alpha = produit_sature(alpha, premiers_a_[i]);
        else
          complement = produit_sature(complement, premiers_a_[i]);
      }
    }
    u128 u = produit_sature(alpha, q_b2 / beta);
    if (u > q) {
      if (beta == q_b) return;
      u = produit_sature(complement, beta);
    }
    if (u >= bas && u <= haut) diviseurs.push_back(static_cast<W>(u));
  };
  const auto essayer = [&](std::size_t l, u64 k) {
    u64 exposants;
    if (chercher(k, exposants) && convient(exposants)) apparier(l, k);
  };
  // A key k stands for k, k + p, ... up to q_B: the first ⌊q_B/p⌋ of them
  // always, one more when k is small enough. Most fail the filter, and the
  // one test that may come last is folded into it: no branch to mispredict.
  // Locals: the calls would make the compiler read the members again.
  const u64* const filtre = filtre_.data();
  const unsigned decalage = decalage_filtre_;
  const auto peut_etre = [filtre, decalage](u64 d) {
    const u64 f = hache(d) >> decalage;
    return (filtre[f >> 6] >> (f & 63) & 1) != 0;
  };
  const u64 tours = q_b / p, dernier = tours * p;
  const auto sonder = [&](std::size_t l, u64 k) {
    for (u64 j = 0; j < tours; ++j)
      if (peut_etre(k + j * p)) essayer(l, k + j * p);
    if (peut_etre(k + dernier) & (k + dernier <= q_b)) essayer(l, k + dernier);
  };
  const auto sonder_une_fois = [&](std::size_t l, u64 k) {
    if (peut_etre(k) & (k <= q_b)) essayer(l, k);
  };
  // The keys −α·q_B/q_A mod p, every divisor α of q_A² power by power, each
  // looked up as it comes.
  if (cles_.size() < tau_a_) cles_.resize(tau_a_);
  const auto lister = [&](auto chercher_cle) {
    u64* const cles = cles_.data();
    cles[0] = c == 0 ? 0 : p - c;
    chercher_cle(0, cles[0]);
    std::size_t n = 1;
    for (std::size_t i = 0; i < k_a_; ++i) {
      const u64 facteur = facteurs[i], facteur_pre = facteurs_pre[i];
      const std::size_t fin = n * (puissances_a_[i] + 1);
      for (std::size_t l = n; l < fin; ++l) {
        const u64 k = mod.par(facteur, facteur_pre, cles[l - n]);
        cles[l] = k;
        chercher_cle(l, k);
      }
      n = fin;
    }
  };
  if (tours == 0)
    lister(sonder_une_fois);
  else
    lister(sonder);
}

template void Repertoire::trouver(u64, u64, u64, std::vector<u64>&);
template void Repertoire::trouver(u128, u128, u128, std::vector<u128>&);

}  // namespace egyptiens
