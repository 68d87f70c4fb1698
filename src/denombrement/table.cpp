#include "denombrement/table.hpp"

#include <algorithm>

namespace egyptiens {

namespace {

// 2 MiB a block: few allocations, little left unused at the end.
constexpr std::size_t mots_par_bloc = std::size_t{1} << 18;

}  // namespace

void Coefficients::nouveau_bloc(std::size_t n) {
  const std::size_t taille = std::max(n, mots_par_bloc);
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
