// The primes below 2^16 are sieved once for the process: FLINT's table of
// primes is kept per thread and freed with the thread's caches, which the
// parallel search frees at the end of every task.
#include "deux_termes/crible.hpp"

#include <array>

#include "deux_termes/divisibilite.hpp"

namespace egyptiens {

namespace {

constexpr unsigned premiers_sous_2_16 = 6542;

const std::array<std::uint16_t, premiers_sous_2_16>& petits_premiers() {
  static const std::array<std::uint16_t, premiers_sous_2_16> table = [] {
    std::array<std::uint16_t, premiers_sous_2_16> t{};
    std::vector<bool> compose(1 << 16, false);
    unsigned n = 0;
    for (std::uint32_t p = 2; p < (1u << 16); ++p) {
      if (compose[p]) continue;
      t[n++] = static_cast<std::uint16_t>(p);
      for (std::uint32_t m = p * p; m < (1u << 16); m += p) compose[m] = true;
    }
    return t;
  }();
  return table;
}

}  // namespace

void Crible::cribler(std::uint64_t bas, std::uint64_t haut) {
  bas_ = bas;
  haut_ = haut;
  const std::size_t taille = static_cast<std::size_t>(haut - bas + 1);
  nombres_.assign(taille, 0);
  premiers_.resize(taille * premiers_au_plus);
  exposants_.resize(taille * premiers_au_plus);
  restes_.resize(taille);
  for (std::size_t i = 0; i < taille; ++i) restes_[i] = bas + i;
  for (const std::uint64_t p : petits_premiers()) {
    if (p * p > haut) break;  // only below 2^32
    // One test of divisibility by p for the whole block.
    const Multiple multiple(p);
    for (std::uint64_t m = (bas + p - 1) / p * p; m <= haut; m += p) {
      const std::size_t i = static_cast<std::size_t>(m - bas);
      std::uint64_t reste = multiple.quotient(restes_[i]);
      const auto e = static_cast<std::uint8_t>(1 + multiple.retirer(reste));
      restes_[i] = reste;
      const std::size_t place = i * premiers_au_plus + nombres_[i]++;
      premiers_[place] = static_cast<std::uint16_t>(p);
      exposants_[place] = e;
    }
  }
}

}  // namespace egyptiens
