#include "denombrement/table.hpp"

#include <algorithm>

namespace egyptiens {

namespace {

// Blocks double from 32 KiB to 2 MiB: a small table takes little, a large one
// few allocations, and little is left unused at the end.
constexpr std::size_t premier_bloc = std::size_t{1} << 12, plus_grand_bloc = std::size_t{1} << 18;

}  // namespace

void Coefficients::nouveau_bloc(std::size_t n) {
  const std::size_t suivant = tailles_.empty() ? premier_bloc : std::min(2 * tailles_.back(), plus_grand_bloc);
  const std::size_t taille = std::max(n, suivant);
  blocs_.push_back(std::make_unique<std::uint64_t[]>(taille));  // zeros
  tailles_.push_back(taille);
  remplis_.push_back(0);
  octets_ += taille * sizeof(std::uint64_t);
}

void Coefficients::liberer_avant(std::size_t bloc) {
  for (; liberes_ < bloc && liberes_ < blocs_.size(); ++liberes_) {
    octets_ -= tailles_[liberes_] * sizeof(std::uint64_t);
    blocs_[liberes_].reset();
  }
}

}  // namespace egyptiens
