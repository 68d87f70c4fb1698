// The seed of a probe: the user's seed and the probe's indexes mixed by
// splitmix64's finaliser, so that each probe draws apart from every other and
// the same indexes always draw alike, whichever thread runs them.
#pragma once

#include <cstdint>

namespace egyptiens {

inline std::uint64_t melanger(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

inline std::uint64_t graine_de(std::uint64_t graine, std::uint64_t i, std::uint64_t j = 0, std::uint64_t k = 0) {
  return melanger(melanger(melanger(graine * 0x9e3779b97f4a7c15ULL + i) + j) + k);
}

}  // namespace egyptiens
