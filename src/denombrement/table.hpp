// The states of the count under a maximum between two steps: partial sums,
// each with a polynomial in the number of terms (the ways to reach it with t
// terms, t from `bas` on), sorted by key from the largest down. The key of a
// partial sum s is (P/Q − s)·L, L the lcm of the denominators left: an
// integer from 0 up, held in a machine word, in two, or past them in an
// Entier, whichever its bound allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "arithmetique/entier.hpp"

namespace egyptiens {

__extension__ typedef unsigned __int128 u128;

// The coefficients of a table's polynomials end to end, in blocks of bytes
// that never move: a polynomial is written whole in one block and read back
// in the same order, so that one being written may read those before it.
// Each polynomial's coefficients take as many bytes as its largest needs:
// most counts of the middle steps fit in two to four.
class Coefficients {
 public:
  Coefficients() = default;
  Coefficients(const Coefficients&) = delete;
  Coefficients& operator=(const Coefficients&) = delete;
  Coefficients(Coefficients&& o) noexcept { echanger(o); }
  Coefficients& operator=(Coefficients&& o) noexcept {
    Coefficients().echanger(*this);
    echanger(o);
    return *this;
  }

  // n >= 1 bytes after the others, followed by at least 8 that can be read.
  std::uint8_t* ajouter(std::size_t n) {
    if (blocs_.empty() || remplis_.back() + n > tailles_.back()) nouveau_bloc(n);
    std::uint8_t* c = blocs_.back().get() + remplis_.back();
    remplis_.back() += n;
    return c;
  }
  std::size_t octets() const { return octets_; }
  // Gives back the blocks before `bloc`, read for the last time.
  void liberer_avant(std::size_t bloc);

  // The polynomials in the order they were added, n bytes each.
  class Lecteur {
   public:
    explicit Lecteur(const Coefficients& c) : c_(c) {}
    const std::uint8_t* suivant(std::size_t n) {
      if (bloc_ == aucun || pos_ + n > c_.remplis_[bloc_]) {
        ++bloc_;
        pos_ = 0;
      }
      const std::uint8_t* r = c_.blocs_[bloc_].get() + pos_;
      pos_ += n;
      return r;
    }
    // The block read now: those before it are done with.
    std::size_t bloc() const { return bloc_ == aucun ? 0 : bloc_; }

   private:
    static constexpr std::size_t aucun = ~std::size_t{0};
    const Coefficients& c_;
    std::size_t bloc_ = aucun, pos_ = 0;
  };

 private:
  void nouveau_bloc(std::size_t n);
  void echanger(Coefficients& o) noexcept {
    blocs_.swap(o.blocs_);
    tailles_.swap(o.tailles_);
    remplis_.swap(o.remplis_);
    std::swap(octets_, o.octets_);
    std::swap(liberes_, o.liberes_);
  }

  std::vector<std::unique_ptr<std::uint8_t[]>> blocs_;
  std::vector<std::size_t> tailles_, remplis_;
  std::size_t octets_ = 0;
  std::size_t liberes_ = 0;  // the first blocks given back
};

template <class Cle>
struct Table {
  std::vector<Cle> cles;
  std::vector<std::uint32_t> bas, longueurs;
  std::vector<std::uint16_t> largeurs;  // bytes of each coefficient, polynomial by polynomial
  Coefficients coefficients;
  unsigned mots = 1;  // words a coefficient of the table may need
  unsigned bits = 0;  // of the largest coefficient written

  std::size_t taille() const { return cles.size(); }
  std::size_t octets() const {
    return cles.capacity() * sizeof(Cle) + (bas.capacity() + longueurs.capacity()) * sizeof(std::uint32_t) +
           largeurs.capacity() * sizeof(std::uint16_t) + coefficients.octets();
  }
};

// The operations a step needs, on each kind of key.
inline std::uint64_t reste(std::uint64_t a, std::uint64_t f) { return a % f; }
inline std::uint64_t reste(u128 a, std::uint64_t f) { return static_cast<std::uint64_t>(a % f); }
inline std::uint64_t reste(const Entier& a, std::uint64_t f) { return fmpz_fdiv_ui(a.get(), f); }
inline std::uint64_t quotient(std::uint64_t a, std::uint64_t f) { return a / f; }
inline u128 quotient(u128 a, std::uint64_t f) { return a / f; }
inline Entier quotient(const Entier& a, std::uint64_t f) {
  Entier q;
  fmpz_divexact_ui(q.get(), a.get(), f);
  return q;
}
// a − b, b <= a.
inline std::uint64_t moins(std::uint64_t a, std::uint64_t b) { return a - b; }
inline u128 moins(u128 a, u128 b) { return a - b; }
inline Entier moins(const Entier& a, const Entier& b) { return a - b; }
// ⌊a/b⌋ when it fits a word, else the largest word.
inline std::uint64_t quotient_mot(std::uint64_t a, std::uint64_t b) { return a / b; }
inline std::uint64_t quotient_mot(u128 a, u128 b) {
  const u128 q = a / b;
  return q >> 64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(q);
}
inline std::uint64_t quotient_mot(const Entier& a, const Entier& b) {
  Entier q;
  fmpz_fdiv_q(q.get(), a.get(), b.get());
  return fmpz_abs_fits_ui(q.get()) ? fmpz_get_ui(q.get()) : ~std::uint64_t{0};
}
inline std::uint64_t fois_mot(std::uint64_t a, std::uint64_t c) { return a * c; }
inline u128 fois_mot(u128 a, std::uint64_t c) { return a * c; }
inline Entier fois_mot(const Entier& a, std::uint64_t c) {
  Entier r;
  fmpz_mul_ui(r.get(), a.get(), c);
  return r;
}

// An Entier from 0 up to the key type's bound.
template <class C>
C cle_de(const Entier& e) {
  if constexpr (std::is_same_v<C, Entier>) {
    return e;
  } else if constexpr (std::is_same_v<C, u128>) {
    Entier haut;
    fmpz_fdiv_q_2exp(haut.get(), e.get(), 64);
    Entier bas;
    fmpz_fdiv_r_2exp(bas.get(), e.get(), 64);
    return (static_cast<u128>(fmpz_get_ui(haut.get())) << 64) | fmpz_get_ui(bas.get());
  } else {
    return fmpz_get_ui(e.get());
  }
}

template <class C>
Entier entier_de(const C& c) {
  Entier e;
  if constexpr (std::is_same_v<C, Entier>) {
    e = c;
  } else if constexpr (std::is_same_v<C, u128>) {
    fmpz_set_ui(e.get(), static_cast<std::uint64_t>(c >> 64));
    fmpz_mul_2exp(e.get(), e.get(), 64);
    fmpz_add_ui(e.get(), e.get(), static_cast<std::uint64_t>(c));
  } else {
    fmpz_set_ui(e.get(), c);
  }
  return e;
}

// The smallest kind of key that holds every integer up to `borne`: 0 a word,
// 1 two words, 2 an Entier.
inline int sorte_de_cle(const Entier& borne) {
  const std::size_t bits = fmpz_bits(borne.get());
  return bits <= 64 ? 0 : bits <= 128 ? 1 : 2;
}

}  // namespace egyptiens
