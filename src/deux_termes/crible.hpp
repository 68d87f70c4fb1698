// The small primes of consecutive values with their exponents, sieved a block
// at a time: the level above the two-term solver runs over such values, and
// the denominator of each new remainder takes its new primes from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace egyptiens {

class Crible {
 public:
  // Values sieved lie below this; their primes up to its square root, 2^16,
  // fit 16 bits, and there are at most 9 of them.
  static constexpr std::uint64_t limite = std::uint64_t{1} << 32;
  static constexpr unsigned premiers_au_plus = 9;
  // Values per block: a few per cent of the cost of factoring each, and
  // little lost when the unit that runs over them is cut.
  static constexpr std::uint64_t bloc = 4096;

  // Sieves [bas, haut], with 1 <= bas <= haut < limite and haut − bas < bloc.
  void cribler(std::uint64_t bas, std::uint64_t haut);
  bool couvre(std::uint64_t x) const { return x >= bas_ && x <= haut_; }

  // The distinct primes of x up to √haut, x covered, and their exponents.
  const std::uint16_t* premiers(std::uint64_t x, unsigned& nombre) const {
    const std::size_t i = static_cast<std::size_t>(x - bas_);
    nombre = nombres_[i];
    return &premiers_[i * premiers_au_plus];
  }
  const std::uint8_t* exposants(std::uint64_t x) const {
    return &exposants_[static_cast<std::size_t>(x - bas_) * premiers_au_plus];
  }
  // What is left of x once they are divided out: 1 or a prime.
  std::uint32_t reste(std::uint64_t x) const { return restes_[static_cast<std::size_t>(x - bas_)]; }

 private:
  std::uint64_t bas_ = 1, haut_ = 0;
  std::vector<std::uint8_t> nombres_;
  std::vector<std::uint16_t> premiers_;
  std::vector<std::uint8_t> exposants_;
  std::vector<std::uint32_t> restes_;
};

}  // namespace egyptiens
