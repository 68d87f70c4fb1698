// Divisibility by a fixed d without dividing: with d = 2^k·d' (d' odd), x is
// a multiple of d when its k low bits are 0 and y = (x >> k)·d'⁻¹ mod 2^64
// times d' does not pass 2^64, and y is then x/d. Setting it up takes a few
// multiplications; each test one or two.
#pragma once

#include <cstdint>

namespace egyptiens {

struct Multiple {
  std::uint64_t inverse = 1, impair = 1, masque = 0;
  unsigned zeros = 0;

  Multiple() = default;
  explicit Multiple(std::uint64_t d) : impair(d >> __builtin_ctzll(d)), zeros(static_cast<unsigned>(__builtin_ctzll(d))) {
    masque = (std::uint64_t{1} << zeros) - 1;
    inverse = (3 * impair) ^ 2;  // right to 5 bits; each step doubles them
    for (int j = 0; j < 4; ++j) inverse *= 2 - impair * inverse;
  }
  bool de(std::uint64_t x) const {
    std::uint64_t produit;
    return (x & masque) == 0 && !__builtin_mul_overflow(quotient(x), impair, &produit);
  }
  // x / d, for x a multiple of d.
  std::uint64_t quotient(std::uint64_t x) const { return (x >> zeros) * inverse; }
  // Divides x by d as long as it is a multiple, at most `au_plus` times, and
  // `aussi`, when given, as many times; returns how many times it did.
  std::uint64_t retirer(std::uint64_t& x, std::uint64_t au_plus = ~std::uint64_t{0},
                        std::uint64_t* aussi = nullptr) const {
    std::uint64_t e = 0;
    for (; e < au_plus && de(x); ++e) {
      x = quotient(x);
      if (aussi) *aussi = quotient(*aussi);
    }
    return e;
  }
};

}  // namespace egyptiens
