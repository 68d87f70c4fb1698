// Counts under a maximum by a dynamic programme over the denominators: every
// expansion of P/Q whose denominators all lie between the minimum and the
// maximum, of the parity asked (each at most once under Type 2), counted for
// every order at once, without walking them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "arithmetique/entier.hpp"
#include "calcul/donnees.hpp"

namespace egyptiens {

// The orders counted, from `bas` to `haut`.
struct FenetreOrdres {
  std::size_t bas = 0;
  std::size_t haut = std::numeric_limits<std::size_t>::max();
};

// Where the count stands, between two looks: step `etape` of `etapes`
// decides the denominator d, with `etats` partial sums kept.
struct Progres {
  std::size_t etape = 0, etapes = 0;
  std::uint64_t d = 0;
  std::size_t etats = 0;
  std::size_t octets = 0;  // the memory of the tables
  double travail = 0;      // coefficients and states handled so far
};

// Looked at every few thousand states, on the calling thread: false stops
// the count.
class SuiviDenombrement {
 public:
  virtual bool continuer(const Progres& p) = 0;

 protected:
  ~SuiviDenombrement() = default;
};

struct LimitesDenombrement {
  std::size_t octets = std::numeric_limits<std::size_t>::max();  // memory of the tables
  double travail = std::numeric_limits<double>::infinity();      // as Progres::travail counts it
};

enum class FinDenombrement { fini, arrete, memoire, travail };

// The count of d's expansions (d.M not 0, within a word) of every order of the window:
// par_ordre[n] for n from 0 to the largest order with expansions in it
// (empty when there is none); orders 0 and 1 are counted as the sums they
// are (P/Q itself a unit fraction). Only `fini` leaves a count.
FinDenombrement denombrer(const Donnees& d, FenetreOrdres fenetre, const LimitesDenombrement& limites,
                          SuiviDenombrement* suivi, std::vector<Entier>& par_ordre);

// How many denominators a count of d decides (from max(m, ⌈Q/P⌉) to M, of
// the parity), the largest word past one.
std::uint64_t denominateurs_decides(const Donnees& d);

// Past this many denominators a count ends as out of memory at once: each
// step divides the lcm of those left, of about 1.44 bits a denominator, and
// the sums past a few hundred denominators already fill the memory unless
// P/Q leaves nearly none of them any room.
constexpr std::uint64_t plus_de_denominateurs = std::uint64_t{1} << 17;

}  // namespace egyptiens
