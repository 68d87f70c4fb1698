// The solution line: one expansion, numbered.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetique/entier.hpp"

namespace egyptiens {

// The denominators of one expansion as the solution line shows them,
// "x1  |  x2  |  ...  |  xn  |  ": written from an array, or already written
// by the thread that found the expansion.
class Denominateurs {
 public:
  virtual void ecrire(std::string& tampon) const = 0;

 protected:
  ~Denominateurs() = default;
};

// Appends x[1..n] in the form of the solution line.
void ecrire_denominateurs(std::string& tampon, std::size_t n, const std::vector<Entier>& x);

class DenominateursTableau final : public Denominateurs {
 public:
  DenominateursTableau(std::size_t n, const std::vector<Entier>& x) : n_(n), x_(x) {}
  void ecrire(std::string& tampon) const override { ecrire_denominateurs(tampon, n_, x_); }

 private:
  std::size_t n_;
  const std::vector<Entier>& x_;
};

class DenominateursTexte final : public Denominateurs {
 public:
  explicit DenominateursTexte(std::string_view texte) : texte_(texte) {}
  void ecrire(std::string& tampon) const override { tampon.append(texte_); }

 private:
  std::string_view texte_;
};

// Writes expansion number sol of order n; in smallest-order mode (n2 = 0)
// number 1 comes with the three heading lines naming the order.
void solution(std::ostream& out, const Entier& sol, std::size_t n, const Denominateurs& x, const Entier& n2);

inline void solution(std::ostream& out, const Entier& sol, std::size_t n, const std::vector<Entier>& x,
                     const Entier& n2) {
  solution(out, sol, n, DenominateursTableau(n, x), n2);
}

}  // namespace egyptiens
