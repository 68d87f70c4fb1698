// Solution lines are formatted into one reused buffer and written in one go.
#include "affichage/solution.hpp"

#include <charconv>

namespace egyptiens {

// Entry 0 of x is skipped, so x needs at least n + 1 entries. The separator follows the last
// denominator too: 2, 3, 6 gives "2  |  3  |  6  |  ".
void ecrire_denominateurs(std::string& tampon, std::size_t n, const std::vector<Entier>& x) {
  for (std::size_t j = 1; j <= n; ++j) {
    x[j].ecrire(tampon);
    tampon += "  |  ";
  }
}

void solution(std::ostream& out, const Entier& sol, std::size_t n, const Denominateurs& x, const Entier& n2) {
  static thread_local std::string tampon;
  tampon.clear();
  if (n2 == 0 && sol == 1) {
    // A 64-bit n has at most 20 digits, so to_chars cannot run out of room.
    char chiffres[24];
    auto fin = std::to_chars(chiffres, chiffres + sizeof chiffres, n).ptr;
    tampon += " \n   Il faut au minimum   ";
    tampon.append(chiffres, fin);
    tampon += "   fractions.\n \n";
  }
  sol.ecrire(tampon);
  tampon += "  :  ";
  // Relies on ecrire appending: the heading and number are already in the buffer.
  x.ecrire(tampon);
  tampon += " \n";
  out.write(tampon.data(), static_cast<std::streamsize>(tampon.size()));
}

}  // namespace egyptiens
