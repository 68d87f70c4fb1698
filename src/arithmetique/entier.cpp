// Conversions of Entier to and from decimal text, and to a ratio of doubles.
#include "arithmetique/entier.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace egyptiens {

Entier Entier::depuis_chiffres(const std::string& chiffres) {
  Entier r;
  fmpz_set_str(r.v_, chiffres.c_str(), 10);
  return r;
}

std::optional<std::size_t> Entier::en_taille() const {
  if (fmpz_sgn(v_) < 0 || fmpz_cmp_ui(v_, std::numeric_limits<std::size_t>::max()) > 0)
    return std::nullopt;
  return static_cast<std::size_t>(fmpz_get_ui(v_));
}

void Entier::ecrire(std::string& tampon) const {
  if (!COEFF_IS_MPZ(*v_)) {
    // Small values: formatted in place, no call into GMP.
    char chiffres[24];
    auto fin = std::to_chars(chiffres, chiffres + sizeof chiffres, static_cast<long long>(*v_)).ptr;
    tampon.append(chiffres, fin);
    return;
  }
  const std::size_t debut = tampon.size();
  tampon.resize(debut + fmpz_sizeinbase(v_, 10) + 2);
  fmpz_get_str(tampon.data() + debut, 10, v_);
  // fmpz_sizeinbase may count one digit too many: cut at the terminating NUL.
  tampon.resize(debut + std::char_traits<char>::length(tampon.data() + debut));
}

double rapport(const Entier& a, const Entier& b) {
  slong ea, eb;
  const double ma = fmpz_get_d_2exp(&ea, a.get()), mb = fmpz_get_d_2exp(&eb, b.get());
  return std::ldexp(ma / mb, static_cast<int>(std::clamp<slong>(ea - eb, -4000, 4000)));
}

}  // namespace egyptiens
