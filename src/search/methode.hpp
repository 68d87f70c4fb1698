// Which enumeration runs an order: the fast one for users, the plain level
// loop as the reference that tests and benchmarks compare it with.
#pragma once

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
