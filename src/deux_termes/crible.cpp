// The primes are listed once for the process, those from 2^16 to 2^23 only
// when a long block past 2^32 first wants them, into tables of its own:
// FLINT's table of primes is kept per thread and freed with the thread's
// caches, which the parallel search frees at the end of every task.
#include "deux_termes/crible.hpp"

#include <flint/ulong_extras.h>

#include <algorithm>
#include <vector>

#include "deux_termes/divisibilite.hpp"

namespace egyptiens {

namespace {

// The primes in [debut, fin), from FLINT's iterator, copied into a table of
// the process's own.
template <class T>
std::vector<T> premiers_entre(std::uint32_t debut, std::uint32_t fin) {
  std::vector<T> t;
  n_primes_t suite;
  n_primes_init(suite);
  n_primes_jump_after(suite, debut - 1);
  for (ulong p = n_primes_next(suite); p < fin; p = n_primes_next(suite)) t.push_back(static_cast<T>(p));
  n_primes_clear(suite);
  return t;
}

const std::vector<std::uint16_t>& petits_premiers() {
  static const std::vector<std::uint16_t> table = premiers_entre<std::uint16_t>(2, 1u << 16);
  return table;
}

// The primes from 2^16 to 2^23 (557 000 of them, 2.2 MB).
const std::vector<std::uint32_t>& grands_premiers() {
  static const std::vector<std::uint32_t> table = premiers_entre<std::uint32_t>(1u << 16, Crible::premiers_jusqua);
  return table;
}

}  // namespace

void Crible::cribler(std::uint64_t bas, std::uint64_t haut, std::uint64_t plancher) {
  bas_ = bas;
  haut_ = haut;
  const std::size_t taille = static_cast<std::size_t>(haut - bas + 1);
  nombres_.assign(taille, 0);
  premiers_.resize(taille * premiers_au_plus);
  exposants_.resize(taille * premiers_au_plus);
  restes_.resize(taille);
  for (std::size_t i = 0; i < taille; ++i) restes_[i] = bas + i;
  const auto noter = [this](std::size_t i, std::uint64_t p, unsigned e) {
    const std::size_t place = i * premiers_au_plus + nombres_[i]++;
    premiers_[place] = static_cast<std::uint32_t>(p);
    exposants_[place] = static_cast<std::uint8_t>(e);
  };
  borne_ = std::uint64_t{1} << 16;
  for (const std::uint64_t p : petits_premiers()) {
    if (p * p > haut) {  // below 2^32: what is left is 1 or a prime
      borne_ = p;
      return;
    }
    // One test of divisibility by p for the whole block.
    const Multiple multiple(p);
    for (std::uint64_t m = (bas + p - 1) / p * p; m <= haut; m += p) {
      const std::size_t i = static_cast<std::size_t>(m - bas);
      std::uint64_t reste = multiple.quotient(restes_[i]);
      const unsigned e = 1 + multiple.retirer(reste);
      restes_[i] = reste;
      noter(i, p, e);
    }
  }
  if (taille < bloc_long) return;
  // The primes up to √haut, from the pass that holds this block, or from a
  // new one from this block down.
  const std::vector<std::uint32_t>& grands = grands_premiers();
  const auto k =
      static_cast<std::size_t>(std::upper_bound(grands.begin(), grands.end(), n_sqrt(haut)) - grands.begin());
  borne_ = k < grands.size() ? grands[k] : premiers_jusqua;
  if (haut > haut_passage_ || bas < bas_residus_ || k > premiers_passage_)
    passer_grands(haut, std::min(bas, std::max(plancher, haut - (blocs_par_passage * bloc - 1))), k);
  // The pass's j-th block ends at haut_passage_ − j·bloc: this block's hits
  // are in one or two of them.
  for (std::uint64_t j = (haut_passage_ - haut) / bloc; j <= (haut_passage_ - bas) / bloc; ++j)
    for (const auto& [place, p] : coups_[j]) {
      const std::uint64_t x = bas_residus_ + place;
      if (p >= borne_ || x < bas || x > haut) continue;
      const std::size_t i = static_cast<std::size_t>(x - bas);
      std::uint64_t& reste = restes_[i];
      unsigned e = 0;
      for (; reste % p == 0; ++e) reste /= p;
      noter(i, p, e);
    }
}

// The first k primes from 2^16 up over [bas, haut], filed by block from the top:
// each one's residue of bas from the last pass's when this one starts less
// than 2^16 below it, as the walk's next pass does, without a division;
// afresh otherwise. Each prime, past 2^16, has one multiple in a block at most.
void Crible::passer_grands(std::uint64_t haut, std::uint64_t bas, std::size_t k) {
  const std::vector<std::uint32_t>& grands = grands_premiers();
  const std::uint64_t recul = bas_residus_ - bas;
  const bool a_la_suite = k <= residus_.size() && bas <= bas_residus_ && recul < (1u << 16);
  residus_.resize(k);  // those past k, left behind, would go stale
  bas_residus_ = bas;
  haut_passage_ = haut;
  premiers_passage_ = k;
  for (auto& coups : coups_) coups.clear();
  const std::uint64_t etendue = haut - bas;
  for (std::size_t j = 0; j < k; ++j) {
    const std::uint32_t p = grands[j];
    std::uint32_t r;
    if (a_la_suite) {
      r = residus_[j];
      r = r >= recul ? r - static_cast<std::uint32_t>(recul) : r + p - static_cast<std::uint32_t>(recul);
    } else {
      r = static_cast<std::uint32_t>(bas % p);
    }
    residus_[j] = r;
    // The multiples of p in [bas, haut], from bas + (p − r) mod p up.
    for (std::uint64_t i = r == 0 ? 0 : p - r; i <= etendue; i += p)
      coups_[(etendue - i) / bloc].emplace_back(static_cast<std::uint32_t>(i), p);
  }
}

}  // namespace egyptiens
