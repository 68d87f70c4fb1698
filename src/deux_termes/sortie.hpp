// Where the two-term strategies put the pairs they find: handed one by one to
// the caller's receiver, or tallied with the first and the last kept when
// only their number matters. Inline: it runs once per pair.
#pragma once

#include <cstdint>

#include "arithmetique/entier.hpp"
#include "deux_termes/probleme_mot.hpp"

namespace egyptiens {

// Takes each pair as the solver finds it, in a and b; false stops the search.
// A long trial of the range, or of a long window of divisors, also asks now
// and then whether to go on: false stops it there too, and the solver keeps
// the value of a it had reached.
class Receveur {
 public:
  virtual bool recevoir() = 0;
  virtual bool continuer() { return true; }

 protected:
  ~Receveur() = default;
};

// Values of a a long trial tries between two questions, about a millisecond;
// a window with more divisors than that is listed in pieces, with a question
// between two.
constexpr std::uint64_t essais_par_question = 1 << 16;

struct Sortie {
  explicit Sortie(std::uint64_t q) : questions(q) {}

  std::uint64_t questions;  // values of a tried between two questions
  Receveur* receveur = nullptr;
  Entier* a = nullptr;
  Entier* b = nullptr;
  // Where the receiver stopped it at a question: the largest a not yet done.
  Entier reprise;

  // Counting: the pairs tallied, the first and the last kept, in words on
  // the word path, written out once at the end.
  bool compte = false;
  std::uint64_t nombre = 0;
  Entier* a_fin = nullptr;
  Entier* b_fin = nullptr;
  u64 a_premier = 0, a_dernier = 0;
  u128 b_premier = 0, b_dernier = 0;

  bool emettre_mot(u64 x, u128 y) {
    if (compte) {
      noter_mot(x, y);
      return true;
    }
    fmpz_set_ui(a->get(), x);
    ecrire_mot(*b, y);
    return receveur->recevoir();
  }
  void noter_mot(u64 x, u128 y) {
    if (nombre++ == 0) {
      a_premier = x;
      b_premier = y;
    }
    a_dernier = x;
    b_dernier = y;
  }
  bool emettre(const Entier& x, const Entier& y) {
    if (compte) {
      if (nombre++ == 0) {
        *a = x;
        *b = y;
      }
      *a_fin = x;
      *b_fin = y;
      return true;
    }
    *a = x;
    *b = y;
    return receveur->recevoir();
  }
};

}  // namespace egyptiens
