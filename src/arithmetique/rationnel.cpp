// Construction of a Rationnel in canonical form.
#include "arithmetique/rationnel.hpp"

namespace egyptiens {

Rationnel::Rationnel(const Entier& a, const Entier& b) : p_(a), q_(b) {
  _fmpq_canonicalise(p_.get(), q_.get());
}

}  // namespace egyptiens
