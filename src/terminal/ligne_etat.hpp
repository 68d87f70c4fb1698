// The status line of a long search on standard error at a terminal. It is
// drawn in place and erased before standard output writes anything, so the
// screen a user reads and copies holds the dialogue only.
#pragma once

#include <string_view>

namespace egyptiens {

class LigneEtat {
 public:
  // Draws the line in place of the one shown, if any.
  void afficher(std::string_view texte);
  // Clears the cursor line when it holds the status line or a mark to erase.
  void effacer();
  // The cursor line, empty before, now holds something to erase (the terminal's
  // echo of Ctrl-C).
  void salir() { a_effacer_ = true; }

 private:
  bool a_effacer_ = false;
};

}  // namespace egyptiens
