// Divisibility by a fixed d without dividing: x is a multiple of
// d = 2^k·d' (d' odd) when its k low bits are 0 and (x >> k)·d'⁻¹ mod 2^64
// is at most (2^64 − 1)/d'. Setting it up divides once; each test multiplies.
#pragma once

#include <cstdint>

struct Multiple {
  std::uint64_t inverse = 1, limite = ~std::uint64_t{0}, masque = 0;
  unsigned zeros = 0;

  Multiple() = default;
  explicit Multiple(std::uint64_t d) : zeros(static_cast<unsigned>(__builtin_ctzll(d))) {
    const std::uint64_t impair = d >> zeros;
    masque = (std::uint64_t{1} << zeros) - 1;
    inverse = impair;  // right to 3 bits; each step doubles them
    for (int j = 0; j < 5; ++j) inverse *= 2 - impair * inverse;
    limite = ~std::uint64_t{0} / impair;
  }
  bool de(std::uint64_t x) const { return (x & masque) == 0 && (x >> zeros) * inverse <= limite; }
  // x / d, for x a multiple of d.
  std::uint64_t quotient(std::uint64_t x) const { return (x >> zeros) * inverse; }
};
