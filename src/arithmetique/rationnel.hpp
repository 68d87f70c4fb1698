// Exact rational number over Entier, always in lowest terms with a positive
// denominator. Comparisons cross-multiply; nothing is ever divided out.
#pragma once

#include <flint/fmpq.h>

#include "arithmetique/entier.hpp"

namespace egyptiens {

class Rationnel {
 public:
  Rationnel() : p_(0), q_(1) {}
  // a/b reduced; b must not be 0.
  Rationnel(const Entier& a, const Entier& b);

  const Entier& numerateur() const { return p_; }
  const Entier& denominateur() const { return q_; }

  // this + 1/x and this - 1/x, x not 0, in place.
  void ajouter_inverse(const Entier& x) { _fmpq_add(p_.get(), q_.get(), p_.get(), q_.get(), un().get(), x.get()); }
  void retirer_inverse(const Entier& x) { _fmpq_sub(p_.get(), q_.get(), p_.get(), q_.get(), un().get(), x.get()); }

  friend bool operator==(const Rationnel& a, const Rationnel& b) { return a.p_ == b.p_ && a.q_ == b.q_; }
  friend std::strong_ordering operator<=>(const Rationnel& a, const Rationnel& b) {
    return a.p_ * b.q_ <=> b.p_ * a.q_;
  }

 private:
  Entier p_, q_;
};

}  // namespace egyptiens
