// Binary splitting keeps the largest sum near-linear in the size of the result:
// n - 1 additions with a gcd each would be quadratic in the digits and take
// minutes for orders of 10^5.
#include "search/somme_maximale.hpp"

namespace {

// Sum of 1/(m + jT) for a <= j < b, as num/den with den the product of the terms.
void scinder(Entier& num, Entier& den, const Entier& m, unsigned T, std::size_t a, std::size_t b) {
  if (b - a == 1) {
    num = 1;
    fmpz_set_ui(den.get(), T);
    fmpz_mul_ui(den.get(), den.get(), a);
    den += m;
    return;
  }
  const std::size_t c = a + (b - a) / 2;
  Entier num2, den2;
  scinder(num, den, m, T, a, c);
  scinder(num2, den2, m, T, c, b);
  // num/den + num2/den2 = (num*den2 + num2*den) / (den*den2)
  num *= den2;
  num2 *= den;
  num += num2;
  den *= den2;
}

}  // namespace

void somme_maximale(Entier& Pm, Entier& Qm, const Entier& m, unsigned T, std::size_t n) {
  if (T == 0) {  // n equal terms
    fmpz_set_ui(Pm.get(), n);
    Qm = m;
    return;
  }
  scinder(Pm, Qm, m, T, 0, n);
}
