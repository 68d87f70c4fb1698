// p = 1: each divisor u of q² gives a = q + u and b = q + q²/u. Under odd
// parity none does (a + b is even over ab odd); under even parity those with
// a and b even are the u of S, whose exponent of 2 runs from 1 to 2e − 1
// when q = 2^e·m, e >= 1, and that are all the divisors when q is odd. S
// holds q and is closed under u ↔ q²/u, so (|S| + 1)/2 of it lies up to q,
// one less below q as Type 2 wants (b − a = q²/u − u then passes T).
#include "deux_termes/forme_close.hpp"

#include <algorithm>

namespace egyptiens {

bool FormeClose::compter(const ProblemeMot& pb, const u64* premiers, const unsigned* puissances, std::size_t k,
                         u64 bas, u64 haut, Sortie& sortie) {
  const Donnees& d = *pb.d;
  if (d.Parite == 1) return true;
  if (pb.z != (d.Parite == 0 ? 1u : 2u)) return false;
  premiers_ = premiers;
  k_ = k;
  q_ = pb.q;
  etendues_.resize(k);
  u64 taille = 1, plus_petit = 1;
  for (std::size_t j = 0; j < k; ++j) {
    etendues_[j] = puissances[j];
    if (d.Parite == 2 && premiers[j] == 2) {
      etendues_[j] -= 2;
      plus_petit = 2;
    }
    taille *= etendues_[j] + 1;
  }
  const u64 plus_grand_voulu = d.T == 0 ? q_ : q_ - 1;
  if (bas > plus_petit || haut < plus_grand_voulu) return false;
  if (pb.z == 2 && ((pb.max ^ (q_ + plus_petit)) & 1) != 0) return false;
  const u64 nombre = d.T == 0 ? (taille + 1) / 2 : (taille - 1) / 2;
  if (nombre == 0) return true;
  u64 premier = q_;
  if (d.T != 0) {
    // The largest u of S below q, by branch and bound.
    constexpr u128 sature = static_cast<u128>(1) << 126;
    produits_.resize(k + 1);
    produits_[k] = 1;
    for (std::size_t j = k; j-- > 0;) {
      u128 v = produits_[j + 1];
      for (unsigned e = 0; e < etendues_[j] && v < sature; ++e) v *= premiers[j];
      produits_[j] = std::min(v, sature);
    }
    premier = 0;
    plus_grand(0, plus_petit, premier);
  }
  const u128 q2 = static_cast<u128>(q_) * q_;
  sortie.nombre = nombre;
  sortie.a_premier = q_ + premier;
  sortie.b_premier = q2 / premier + q_;
  sortie.a_dernier = q_ + plus_petit;
  sortie.b_dernier = q2 / plus_petit + q_;
  return true;
}

// Raises `meilleur` to the largest u of S below q that u (below q already)
// times powers of primes i on, each within its span, can reach.
void FormeClose::plus_grand(std::size_t i, u64 u, u64& meilleur) const {
  meilleur = std::max(meilleur, u);
  if (i == k_ || meilleur == q_ - 1) return;
  if (static_cast<u128>(u) * produits_[i] <= meilleur) return;
  const u64 pr = premiers_[i];
  u64 valeurs[128];
  unsigned e = 0;
  valeurs[0] = u;
  while (e < etendues_[i] && static_cast<u128>(valeurs[e]) * pr < q_) {
    valeurs[e + 1] = valeurs[e] * pr;
    ++e;
  }
  for (;; --e) {
    plus_grand(i + 1, valeurs[e], meilleur);
    if (e == 0) return;
  }
}

}  // namespace egyptiens
