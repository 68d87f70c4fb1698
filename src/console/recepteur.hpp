// The end of the paging for the doors other than the dialogue: each expansion
// the dialogue would show goes to a receiver instead of the console's output,
// and the receiver may stop the calculation.
#pragma once

#include <cstddef>
#include <string_view>

namespace egyptiens {

class Recepteur {
 public:
  // The denominators as the solution line writes them, "x1  |  x2  |  ...
  // |  xn  |  ", in the dialogue's order. False stops the calculation.
  virtual bool recevoir(std::string_view denominateurs) = 0;
  // Expansions found in a row, each such a line ending in '\n'. A receiver
  // that stops among them must also have its watch report a stop, and take
  // no more lines after.
  virtual bool recevoir_lignes(std::string_view lignes) = 0;

 protected:
  ~Recepteur() = default;
};

// Calls f on each denominator's decimal digits of a line given to a receiver.
template <class F>
void pour_chaque_denominateur(std::string_view ligne, F&& f) {
  constexpr std::string_view separateur = "  |  ";
  for (std::size_t debut = 0; debut < ligne.size();) {
    const std::size_t fin = ligne.find(separateur, debut);
    f(ligne.substr(debut, fin - debut));
    if (fin == std::string_view::npos) return;
    debut = fin + separateur.size();
  }
}

}  // namespace egyptiens
