// The divisors of the window are all found first, then handed over in
// decreasing a, the order in which the level loop would find them; b comes
// from u as (q²/u + q)/p.
#include "deux_termes/fenetre.hpp"

#include <algorithm>

namespace egyptiens {

bool Fenetre::trouver(const ProblemeMot& pb, const Factorisation& f, std::uint64_t tau, Rencontre* rencontre,
                      Repertoire* repertoire, Sortie& sortie) {
  const u64 p = pb.p;
  q_ = pb.q;
  bas_ = p * pb.min - q_;
  haut_ = p * pb.max - q_;
  u128 pM;
  if (pb.M != 0 && !__builtin_mul_overflow(static_cast<u128>(p), pb.M, &pM)) {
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
  multiple_p_ = Multiple(p);
  // Meeting in the middle and the look-up take q's primes from their own split.
  if (rencontre || repertoire) return morceau(pb, rencontre, repertoire, sortie);
  // Walking the divisors, large primes first: the bounds then cut whole
  // subtrees early.
  const std::size_t k = f.nombre;
  premiers_.resize(k);
  puissances_.resize(k);
  produits_.resize(k + 1);
  for (std::size_t j = 0; j < k; ++j) {
    premiers_[j] = f.premiers[j].mot();
    puissances_[j] = static_cast<unsigned>(2 * f.exposants[j]);
  }
  for (std::size_t j = 1; j < k; ++j)
    for (std::size_t l = j; l > 0 && premiers_[l - 1] < premiers_[l]; --l) {
      std::swap(premiers_[l - 1], premiers_[l]);
      std::swap(puissances_[l - 1], puissances_[l]);
    }
  if (sortie.compte && p == 1 &&
      forme_close_.compter(pb, premiers_.data(), puissances_.data(), k, bas_, haut_, sortie))
    return true;
  if ((tau + 1) / 2 <= sortie.questions) return morceau(pb, nullptr, nullptr, sortie);
  // A long window, in pieces from the top, each the lower half of the one
  // above, with a question between two pieces: it can be cut there.
  const u64 bas = bas_;
  for (u64 haut = haut_;;) {
    bas_ = std::max(bas, haut / 2 + 1);
    haut_ = haut;
    if (!morceau(pb, nullptr, nullptr, sortie)) return false;
    if (bas_ == bas) return true;
    haut = bas_ - 1;
    // The largest a on the grid of max with p·a − q <= haut.
    const u64 a = (haut + q_) / p;
    if (!sortie.receveur->continuer()) {
      fmpz_set_ui(sortie.reprise.get(), a - (pb.max - a) % pb.z);
      return false;
    }
  }
}

// The pairs of the divisors in [bas_, haut_], by decreasing a. False when the
// receiver stopped it.
bool Fenetre::morceau(const ProblemeMot& pb, Rencontre* rencontre, Repertoire* repertoire, Sortie& sortie) {
  const std::size_t k = premiers_.size();
  diviseurs_.clear();
  if (rencontre) {
    rencontre->trouver(pb.p, bas_, haut_, diviseurs_);
  } else if (repertoire) {
    repertoire->trouver(q_, bas_, haut_, diviseurs_);
  } else if (k == 0) {
    if (bas_ <= 1 && multiple_p_.de(1 + q_)) diviseurs_.push_back(1);
  } else {
    plafonds_.resize(k);
    for (std::size_t j = 0; j < k; ++j) plafonds_[j] = haut_ / premiers_[j];
    constexpr u128 sature = static_cast<u128>(1) << 126;
    produits_[k] = 1;
    for (std::size_t j = k; j-- > 0;) {
      u128 v = produits_[j + 1];
      for (unsigned e = 0; e < puissances_[j] && v < sature; ++e) v *= premiers_[j];
      produits_[j] = std::min(v, sature);
    }
    seuils_.resize(k);
    for (std::size_t j = 0; j < k; ++j) {
      const u128 suite = produits_[j + 1];
      seuils_[j] = suite >= bas_ ? 0 : static_cast<u64>((bas_ + suite - 1) / suite);
    }
    if (produits_[0] >= bas_) generer(0, 1);
  }
  if (sortie.compte) {
    compter(pb, sortie);
    return true;
  }

  paires_.clear();
  const u128 q2 = static_cast<u128>(q_) * q_;
  for (const u64 u : diviseurs_) {  // all with u ≡ −q (mod p)
    const u64 a = multiple_p_.quotient(u + q_);
    if (pb.z == 2 && ((pb.max - a) & 1) != 0) continue;
    const u128 b = (q2 / u + q_) / pb.p;
    if (pb.convient(a, b)) paires_.emplace_back(a, b);
  }
  // By decreasing a; a few pairs as a rule, which insertion sorts fastest.
  if (paires_.size() > 16) {
    std::sort(paires_.begin(), paires_.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  } else {
    for (std::size_t j = 1; j < paires_.size(); ++j)
      for (std::size_t l = j; l > 0 && paires_[l - 1].first < paires_[l].first; --l)
        std::swap(paires_[l - 1], paires_[l]);
  }
  for (const auto& [a, b] : paires_)
    if (!sortie.emettre_mot(a, b)) return false;
  return true;
}

// The divisors found counted as the pairs above would be; b is worked out
// only where a test needs it. With p odd, b has the parity of q + q²/u, and
// q²/u is odd when u holds every 2 of q². Below q − p·T, b − a =
// (q²/u − u)/p >= (q − u)/p leaves b >= a + T; the maximum is in bas
// already.
void Fenetre::compter(const ProblemeMot& pb, Sortie& sortie) {
  const Donnees& d = *pb.d;
  const u64 p = pb.p;
  const u128 q2 = static_cast<u128>(q_) * q_;
  const int deux_de_q2 = 2 * __builtin_ctzll(q_);
  const u128 ecart = static_cast<u128>(p) * d.T;
  const u64 sans_ecart = ecart <= q_ ? q_ - static_cast<u64>(ecart) : 0;
  // A long window comes in pieces from the top: the first pair is the first
  // piece's, the last the latest's.
  const std::uint64_t avant = sortie.nombre;
  std::uint64_t nombre = avant;
  u64 u_haut = 0, u_bas = 0;
  for (const u64 u : diviseurs_) {
    const u64 a = multiple_p_.quotient(u + q_);
    if (pb.z == 2 && ((pb.max - a) & 1) != 0) continue;
    if (d.Parite != 0) {
      const bool b_impair = (p & 1) != 0 ? (__builtin_ctzll(u) == deux_de_q2) != ((q_ & 1) != 0)
                                         : (((q2 / u + q_) / p) & 1) != 0;
      if (b_impair != (d.Parite == 1)) continue;
    }
    if (u > sans_ecart && !pb.convient(a, (q2 / u + q_) / p)) continue;
    if (nombre++ == avant) u_haut = u_bas = u;
    u_haut = std::max(u_haut, u);
    u_bas = std::min(u_bas, u);
  }
  sortie.nombre = nombre;
  if (nombre == avant) return;
  if (avant == 0) {
    sortie.a_premier = multiple_p_.quotient(u_haut + q_);
    sortie.b_premier = (q2 / u_haut + q_) / p;
  }
  sortie.a_dernier = multiple_p_.quotient(u_bas + q_);
  sortie.b_dernier = (q2 / u_bas + q_) / p;
}

// Divisors u of q² with bas <= u <= haut, built prime by prime; a branch is
// left as soon as it can no longer reach bas (u below seuils_[i]) or has
// passed haut (u above plafonds_[i] before the next factor).
void Fenetre::generer(std::size_t i, u64 u) {
  const u64 pr = premiers_[i], plafond = plafonds_[i];
  const unsigned puissance = puissances_[i];
  if (i + 1 == premiers_.size()) {
    for (unsigned e = 0;; ++e) {
      if (u >= bas_ && multiple_p_.de(u + q_)) diviseurs_.push_back(u);
      if (e == puissance || u > plafond) return;
      u *= pr;
    }
  }
  const u64 seuil = seuils_[i];
  for (unsigned e = 0;; ++e) {
    if (u >= seuil) generer(i + 1, u);
    if (e == puissance || u > plafond) return;
    u *= pr;
  }
}

}  // namespace egyptiens
