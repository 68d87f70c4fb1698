// The two streams the program talks through. main binds them to the real
// console; tests bind them to strings.
#pragma once

#include <istream>
#include <ostream>

struct Console {
  std::istream& entree;
  std::ostream& sortie;
};

// Thrown by a question when standard input has ended.
struct FinEntree {};
