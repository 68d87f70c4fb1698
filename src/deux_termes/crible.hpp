// The small primes of consecutive values with their exponents, sieved a block
// at a time: the level above the two-term solver runs over such values, and
// the denominator of each new remainder takes its new primes from them.
// Below 2^32 that is all of them but one; beyond, a long block is sieved on
// up to √haut, or 2^23 past 2^46, and what is left is again 1 or a prime, or
// else has no prime below the bound, which makes it cheap to split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace egyptiens {

class Crible {
 public:
  // A value below 2^64 has at most 15 distinct primes.
  static constexpr unsigned premiers_au_plus = 15;
  // Values per block: a few per cent of the cost of factoring each, and
  // little lost when the unit that runs over them is cut.
  static constexpr std::uint64_t bloc = 4096;
  // Past 2^32 a block this long or longer is also sieved by the primes from
  // 2^16 up to √haut and below 2^23: a step each for the block (a division
  // when it does not follow the one before), which such a block repays by
  // leaving no product of two primes to split (Pollard–Brent, 22 us on 44
  // bits).
  static constexpr std::uint64_t bloc_long = 1024;
  static constexpr std::uint64_t premiers_jusqua = std::uint64_t{1} << 23;

  // The primes from 2^16 up go over this many values at a time, blocks
  // from the top down: each prime's step is then shared by them.
  static constexpr std::uint64_t blocs_par_passage = 8;

  // Sieves [bas, haut], with 1 <= bas <= haut < 2^63 and haut − bas < bloc.
  // The blocks below it down to `plancher`, each a bloc long, may follow:
  // the primes from 2^16 up are then stepped once for them all.
  void cribler(std::uint64_t bas, std::uint64_t haut, std::uint64_t plancher = ~std::uint64_t{0});
  bool couvre(std::uint64_t x) const { return x >= bas_ && x <= haut_; }

  // The distinct primes of x below borne(), x covered, and their exponents.
  const std::uint32_t* premiers(std::uint64_t x, unsigned& nombre) const {
    const std::size_t i = static_cast<std::size_t>(x - bas_);
    nombre = nombres_[i];
    return &premiers_[i * premiers_au_plus];
  }
  const std::uint8_t* exposants(std::uint64_t x) const {
    return &exposants_[static_cast<std::size_t>(x - bas_) * premiers_au_plus];
  }
  // What is left of x once they are divided out: no prime below borne(), so
  // 1 or a prime when below borne()², maybe a product of primes otherwise.
  std::uint64_t reste(std::uint64_t x) const { return restes_[static_cast<std::size_t>(x - bas_)]; }
  // Every prime below it is divided out of the block's values: 2^16 at
  // least, or a prime past √haut; at most 2^23.
  std::uint64_t borne() const { return borne_; }

 private:
  std::uint64_t bas_ = 1, haut_ = 0, borne_ = 2;
  std::vector<std::uint8_t> nombres_;
  std::vector<std::uint32_t> premiers_;
  std::vector<std::uint8_t> exposants_;
  std::vector<std::uint64_t> restes_;
  void passer_grands(std::uint64_t haut, std::uint64_t bas, std::size_t k);

  // Past 2^16, each prime's residue of bas_residus_, the bottom of the last
  // pass; the values of the pass, [bas_residus_, haut_passage_], that the
  // first premiers_passage_ of those primes divide, with the prime, filed
  // by block from the top: (the value less bas_residus_, the prime).
  std::vector<std::uint32_t> residus_;
  std::uint64_t bas_residus_ = 0, haut_passage_ = 0;
  std::size_t premiers_passage_ = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> coups_[blocs_par_passage];
};

}  // namespace egyptiens
