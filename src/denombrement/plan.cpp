#include "denombrement/plan.hpp"

#include <flint/ulong_extras.h>

#include <algorithm>
#include <map>

namespace egyptiens {

namespace {

struct Rang {
  std::uint64_t p = 1;  // largest prime factor, 1 for 1
  unsigned e = 0;       // its exponent
  std::uint64_t q = 1;  // the largest prime power of d / p^e
  std::uint64_t d;
};

Rang ranger(std::uint64_t d) {
  Rang r;
  r.d = d;
  if (d == 1) return r;
  n_factor_t f;
  n_factor_init(&f);
  n_factor(&f, d, 1);
  r.p = f.p[f.num - 1];  // FLINT lists the primes in increasing order
  r.e = static_cast<unsigned>(f.exp[f.num - 1]);
  for (slong j = 0; j + 1 < f.num; ++j) r.q = std::max(r.q, n_pow(f.p[j], static_cast<ulong>(f.exp[j])));
  return r;
}

}  // namespace

Plan planifier(std::uint64_t bas, std::uint64_t haut, unsigned pas) {
  std::vector<Rang> rangs;
  for (std::uint64_t d = bas; d <= haut; d += pas) rangs.push_back(ranger(d));
  // Within one p and exponent, the cofactors made of small prime powers
  // first: their sums share denominators with the sums already made, and
  // fall on them. Measured on 1/1 under Type 2 with a maximum of 300: 5.4 s
  // and 330 MB against 6.5 s and 420 MB for d increasing, 13 s and 1.3 GB
  // decreasing.
  std::sort(rangs.begin(), rangs.end(), [](const Rang& a, const Rang& b) {
    if (a.p != b.p) return a.p > b.p;
    if (a.e != b.e) return a.e > b.e;
    if (a.q != b.q) return a.q < b.q;
    return a.d < b.d;
  });

  Plan plan;
  plan.d.reserve(rangs.size());
  for (const Rang& r : rangs) plan.d.push_back(r.d);
  // From the last step back: the highest exponent of each prime among the
  // denominators from step i on; the drop at i is what d[i] raises it by.
  plan.chute.assign(plan.d.size(), 1);
  std::map<std::uint64_t, unsigned> exposants;
  n_factor_t f;
  for (std::size_t i = plan.d.size(); i-- > 0;) {
    if (plan.d[i] == 1) continue;
    n_factor_init(&f);
    n_factor(&f, plan.d[i], 1);
    for (slong j = 0; j < f.num; ++j) {
      unsigned& e = exposants[f.p[j]];
      for (; e < static_cast<unsigned>(f.exp[j]); ++e) plan.chute[i] *= f.p[j];
    }
  }
  plan.lcm = 1;
  for (const auto& [p, e] : exposants) {
    Entier puissance;
    fmpz_set_ui(puissance.get(), p);
    fmpz_pow_ui(puissance.get(), puissance.get(), e);
    plan.lcm *= puissance;
  }
  return plan;
}

}  // namespace egyptiens
