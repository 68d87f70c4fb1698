// The small primes of consecutive values with their exponents, sieved a block
// at a time: the level above the two-term solver runs over such values, and
// the denominator of each new remainder takes its new primes from them.
// Below 2^32 that is all of them but one; beyond, what is left has no prime
// below 2^16, which makes it cheap to split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace egyptiens {

class Crible {
 public:
  // The primes sieved are those below 2^16, in 16 bits; a value below 2^64
  // has at most 15 distinct ones.
  static constexpr unsigned premiers_au_plus = 15;
  // Values per block: a few per cent of the cost of factoring each, and
  // little lost when the unit that runs over them is cut.
  static constexpr std::uint64_t bloc = 4096;

  // Sieves [bas, haut], with 1 <= bas <= haut < 2^63 and haut − bas < bloc.
  void cribler(std::uint64_t bas, std::uint64_t haut);
  bool couvre(std::uint64_t x) const { return x >= bas_ && x <= haut_; }

  // The distinct primes of x below 2^16 and up to √haut, x covered, and
  // their exponents.
  const std::uint16_t* premiers(std::uint64_t x, unsigned& nombre) const {
    const std::size_t i = static_cast<std::size_t>(x - bas_);
    nombre = nombres_[i];
    return &premiers_[i * premiers_au_plus];
  }
  const std::uint8_t* exposants(std::uint64_t x) const {
    return &exposants_[static_cast<std::size_t>(x - bas_) * premiers_au_plus];
  }
  // What is left of x once they are divided out: 1 or a prime, or past 2^32
  // maybe a product of two or three primes above 2^16.
  std::uint64_t reste(std::uint64_t x) const { return restes_[static_cast<std::size_t>(x - bas_)]; }

 private:
  std::uint64_t bas_ = 1, haut_ = 0;
  std::vector<std::uint8_t> nombres_;
  std::vector<std::uint16_t> premiers_;
  std::vector<std::uint8_t> exposants_;
  std::vector<std::uint64_t> restes_;
};

}  // namespace egyptiens
