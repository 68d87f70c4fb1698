#include "denombrement/table.hpp"

#include <algorithm>

namespace egyptiens {

namespace {

// Blocks double from 32 KiB to 2 MiB: a small table takes little, a large one
// few allocations, and little is left unused at the end. Each has 8 bytes
// more, so that its last coefficient can be read as a word.
constexpr std::size_t premier_bloc = std::size_t{1} << 15, plus_grand_bloc = std::size_t{1} << 21;
constexpr std::size_t marge = 8;

}  // namespace

void Coefficients::nouveau_bloc(std::size_t n) {
  const std::size_t suivant = tailles_.empty() ? premier_bloc : std::min(2 * tailles_.back(), plus_grand_bloc);
  const std::size_t taille = std::max(n, suivant);
  blocs_.push_back(std::make_unique<std::uint8_t[]>(taille + marge));  // zeros
  tailles_.push_back(taille);
  remplis_.push_back(0);
  octets_ += taille + marge;
}

void Coefficients::liberer_avant(std::size_t bloc) {
  for (; liberes_ < bloc && liberes_ < blocs_.size(); ++liberes_) {
    octets_ -= tailles_[liberes_] + marge;
    blocs_[liberes_].reset();
  }
}

}  // namespace egyptiens
