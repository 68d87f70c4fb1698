// a gives a pair when t = p·a − q divides q·a, that is q², as p/q is in
// lowest terms: q mod t squared modulo t tells it with one 128-bit division.
#include "deux_termes/essais.hpp"

namespace egyptiens {

namespace {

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

}  // namespace

bool essayer(const ProblemeMot& pb, Sortie& sortie) {
  // Locals: the receiver's calls would make the compiler read them again.
  const u64 p = pb.p, q = pb.q, bas = pb.min, z = pb.z;
  u64 avant_question = sortie.questions + 1;  // a first value before the first question
  for (u64 a = pb.max;; a -= z) {
    if (--avant_question == 0) {
      if (!sortie.receveur->continuer()) {
        fmpz_set_ui(sortie.reprise.get(), a);
        return false;
      }
      avant_question = sortie.questions;
    }
    const u64 t = p * a - q;  // 1 <= t <= q, since p·a <= 2q < 2^63
    const u64 r = q % t;
    if (mulmod(r, r, t) == 0) {  // t divides q²
      const u128 b = static_cast<u128>(q) * a / t;
      if (pb.convient(a, b) && !sortie.emettre_mot(a, b)) return false;
    }
    if (a < bas + z) return true;
  }
}

}  // namespace egyptiens
