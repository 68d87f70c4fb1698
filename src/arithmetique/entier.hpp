// Signed integer of unbounded size: a thin value type over FLINT's fmpz.
// Values up to 62 bits stay inline (no allocation); larger ones grow as needed.
#pragma once

#include <flint/fmpz.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace egyptiens {

class Entier {
 public:
  Entier() { fmpz_init(v_); }
  Entier(slong a) { fmpz_init_set_si(v_, a); }  // NOLINT: implicit on purpose
  Entier(const Entier& o) { fmpz_init_set(v_, o.v_); }
  Entier(Entier&& o) noexcept {
    *v_ = *o.v_;  // takes over the inline value or the pointer to a big one
    fmpz_init(o.v_);
  }
  Entier& operator=(const Entier& o) {
    fmpz_set(v_, o.v_);
    return *this;
  }
  Entier& operator=(Entier&& o) noexcept {
    fmpz_swap(v_, o.v_);
    return *this;
  }
  Entier& operator=(slong a) {
    fmpz_set_si(v_, a);
    return *this;
  }
  ~Entier() { fmpz_clear(v_); }

  // Reads a string of ASCII decimal digits (no sign, at least one digit).
  static Entier depuis_chiffres(const std::string& chiffres);

  fmpz* get() { return v_; }
  const fmpz* get() const { return v_; }

  Entier& operator+=(const Entier& o) {
    fmpz_add(v_, v_, o.v_);
    return *this;
  }
  Entier& operator-=(const Entier& o) {
    fmpz_sub(v_, v_, o.v_);
    return *this;
  }
  Entier& operator*=(const Entier& o) {
    fmpz_mul(v_, v_, o.v_);
    return *this;
  }
  Entier& operator+=(ulong a) {
    fmpz_add_ui(v_, v_, a);
    return *this;
  }
  Entier& operator-=(ulong a) {
    fmpz_sub_ui(v_, v_, a);
    return *this;
  }
  friend Entier operator+(Entier a, const Entier& b) { return a += b; }
  friend Entier operator-(Entier a, const Entier& b) { return a -= b; }
  friend Entier operator*(Entier a, const Entier& b) { return a *= b; }
  Entier operator-() const {
    Entier r;
    fmpz_neg(r.v_, v_);
    return r;
  }

  friend bool operator==(const Entier& a, const Entier& b) { return fmpz_equal(a.v_, b.v_); }
  friend std::strong_ordering operator<=>(const Entier& a, const Entier& b) {
    return fmpz_cmp(a.v_, b.v_) <=> 0;
  }
  friend bool operator==(const Entier& a, slong b) { return fmpz_equal_si(a.v_, b); }
  friend std::strong_ordering operator<=>(const Entier& a, slong b) {
    return fmpz_cmp_si(a.v_, b) <=> 0;
  }

  // Values from 0 to 2^62 − 1 sit in the fmpz itself: est_mot says so and
  // mot reads one as a machine word, neither with a call.
  bool est_mot() const { return !COEFF_IS_MPZ(*v_) && *v_ >= 0; }
  std::uint64_t mot() const { return static_cast<std::uint64_t>(*v_); }

  int signe() const { return fmpz_sgn(v_); }
  bool est_pair() const { return fmpz_is_even(v_); }
  // True when this is a multiple of d (d not 0).
  bool est_multiple_de(const Entier& d) const { return fmpz_divisible(v_, d.v_); }

  // The value as an array size, when it fits.
  std::optional<std::size_t> en_taille() const;

  // Appends the plain decimal form (with a '-' for negative values).
  void ecrire(std::string& tampon) const;
  std::string decimal() const {
    std::string s;
    ecrire(s);
    return s;
  }

 private:
  fmpz_t v_;
};

// The constant 1, for the FLINT calls that take it by pointer.
inline const Entier& un() {
  static const Entier u(1);
  return u;
}

// ⌊a/b⌋ for b not 0.
inline Entier quotient(const Entier& a, const Entier& b) {
  Entier r;
  fmpz_fdiv_q(r.get(), a.get(), b.get());
  return r;
}

// a/b as a double, however large both are (b not 0).
double rapport(const Entier& a, const Entier& b);

}  // namespace egyptiens
