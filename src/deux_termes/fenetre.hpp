// The pairs from the divisors u of q² in the window of a, p·Min − q <= u <=
// p·Max − q, with u ≡ −q (mod p), by decreasing a: walked prime by prime or
// met in the middle, counted or handed over, a long window in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "deux_termes/divisibilite.hpp"
#include "deux_termes/factorisation.hpp"
#include "deux_termes/forme_close.hpp"
#include "deux_termes/probleme_mot.hpp"
#include "deux_termes/rencontre.hpp"
#include "deux_termes/repertoire.hpp"
#include "deux_termes/sortie.hpp"

namespace egyptiens {

class Fenetre {
 public:
  // f the factorisation of pb.q and τ(q²) its divisor count; with
  // `rencontre`, its split made, they are met in the middle, with
  // `repertoire`, its split made, looked up there. False when the receiver
  // stopped it.
  bool trouver(const ProblemeMot& pb, const Factorisation& f, std::uint64_t tau, Rencontre* rencontre,
               Repertoire* repertoire, Sortie& sortie);

 private:
  bool morceau(const ProblemeMot& pb, Rencontre* rencontre, Repertoire* repertoire, Sortie& sortie);
  void generer(std::size_t i, u64 u);
  void compter(const ProblemeMot& pb, Sortie& sortie);

  u64 q_ = 0, bas_ = 0, haut_ = 0;
  Multiple multiple_p_;
  std::vector<u64> premiers_;
  std::vector<unsigned> puissances_;  // exponent of each prime in q²
  std::vector<u128> produits_;        // of the prime powers from i on, saturated
  std::vector<u64> seuils_, plafonds_;
  std::vector<u64> diviseurs_;  // those of the window with u ≡ −q (mod p)
  std::vector<std::pair<u64, u128>> paires_;
  FormeClose forme_close_;
};

}  // namespace egyptiens
