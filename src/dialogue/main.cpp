// Entry point: binds the dialogue to standard input and standard output.
#include <iostream>

#include "common/console.hpp"
#include "dialogue/programme.hpp"
#include "dialogue/sortie_standard.hpp"

int main() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  static SortieStandard tampon;
  std::ostream sortie(&tampon);
  Console console{std::cin, sortie};
  const int statut = programme(console);
  sortie.flush();
  return statut;
}
