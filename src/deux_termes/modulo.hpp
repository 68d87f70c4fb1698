// Arithmetic modulo a fixed n below 2^63 without dividing: its reciprocal,
// found once, serves every reduction (FLINT's preinverted division), and
// Shoup's quotient every product by a fixed factor.
#pragma once

#include <flint/flint.h>
#include <flint/longlong.h>
#include <flint/ulong_extras.h>

#include "deux_termes/probleme_mot.hpp"

namespace egyptiens {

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
  // a mod n for a below n·2^64.
  u64 reduire_double(u64 haut, u64 bas) const {
    const u64 h = decalage == 0 ? haut : (haut << decalage) | (bas >> (64 - decalage));
    mp_limb_t quotient, reste;
    udiv_qrnnd_preinv(quotient, reste, h, bas << decalage, normalise, reciproque);
    (void)quotient;
    return reste >> decalage;
  }
  u64 reduire(u128 a) const {
    const auto haut = static_cast<u64>(a >> 64);
    return haut == 0 ? reduire(static_cast<u64>(a)) : reduire_double(reduire(haut), static_cast<u64>(a));
  }
  // a·b mod n, for a and b below n.
  u64 produit(u64 a, u64 b) const {
    const u128 ab = static_cast<u128>(a) * b;
    return reduire_double(static_cast<u64>(ab >> 64), static_cast<u64>(ab));
  }
  // floor(w·2^64/n) for w < n, the quotient of Shoup's product by w.
  u64 shoup(u64 w) const {
    mp_limb_t quotient, reste;
    udiv_qrnnd_preinv(quotient, reste, w << decalage, 0, normalise, reciproque);
    (void)reste;
    return quotient;
  }
  // w·t mod n, w below n and its quotient w_pre, any t: Shoup's product,
  // its last correction without a branch.
  u64 par(u64 w, u64 w_pre, u64 t) const {
    const u64 r = w * t - static_cast<u64>((static_cast<u128>(w_pre) * t) >> 64) * n;
    return r >= n ? r - n : r;
  }
};

}  // namespace egyptiens
