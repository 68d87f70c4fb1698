// Writes to descriptor 2 directly: the line must show at once, and a failure
// to show it is no reason to disturb the calculation.
#include "terminal/ligne_etat.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace egyptiens {

namespace {

void ecrire(std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = ::write(2, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void LigneEtat::afficher(std::string_view texte) {
  std::string s;
  s.reserve(texte.size() + 4);
  s.append("\r").append(texte).append("\033[K");
  ecrire(s);
  a_effacer_ = true;
}

void LigneEtat::effacer() {
  if (!a_effacer_) return;
  ecrire("\r\033[K");
  a_effacer_ = false;
}

}  // namespace egyptiens
