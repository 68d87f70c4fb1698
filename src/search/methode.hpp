// Which enumeration runs an order: the fast one for users, the plain level
// loop as the reference that tests and benchmarks compare it with; and on how
// many threads the fast one runs.
#pragma once

#include <cstddef>

#include "common/calcul.hpp"

enum class Methode {
  rapide,
  reference,
  // The fast enumeration held to one branch of its choices, so that tests
  // reach each of them on small cases: always trying the range, always the
  // divisors one by one, meeting in the middle, the general (fmpz) path for
  // word-sized values, and that with the divisors; and without the pruning
  // by the maximum.
  rapide_essais,
  rapide_diviseurs,
  rapide_rencontre,
  rapide_grands,
  rapide_grands_diviseurs,
  rapide_sans_elagage,
};

struct Moteur {
  Moteur(Methode m = Methode::rapide) : methode(m) {}  // NOLINT: implicit on purpose
  Methode methode;
  unsigned fils = 0;  // threads of the fast search; 0: as many as the process may run on
  // Tests only: the threads take over at once, and units are cut at every
  // pass, so that cutting, joining and stopping happen on small cases.
  bool petites_unites = false;
  // Tests only: the threads stay with oneTBB after a calculation.
  bool garder_les_fils = false;
};

// Runs the enumeration that bornes_niveau1 started (nothing when i is 0).
void enumerer(Calcul& k, const Moteur& moteur);

// Memory one level of an order needs, for the limit on the order.
std::size_t octets_par_niveau();
