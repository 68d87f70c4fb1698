// What a thread of the estimate or of a plan probes with: its probe, its
// exact count for the values it draws and the timed blocks, its draws; and
// the running mean and spread of what the probes give.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <random>

#include "calcul/donnees.hpp"
#include "parcours/sonde.hpp"

namespace egyptiens {

struct Sondeuse {
  Sondeuse(const Donnees& d, std::size_t n, unsigned z, Reglage reglage, const std::atomic<bool>& arret)
      : sonde(d, n, z, reglage), compte(d, n, z, reglage, &arret) {}
  Sonde sonde;
  CompteExact compte;
  std::mt19937_64 alea, alea_chrono;
};

struct Somme {
  double n = 0, somme = 0, carres = 0;
  void ajouter(double v) {
    n += 1;
    somme += v;
    carres += v * v;
  }
  void ajouter(const Somme& s) {
    n += s.n;
    somme += s.somme;
    carres += s.carres;
  }
  double moyenne() const { return n > 0 ? somme / n : 0; }
  // The spread of one value.
  double ecart() const {
    if (n < 2) return 0;
    const double m = moyenne();
    return std::sqrt(std::max(0.0, (carres - n * m * m) / (n - 1)));
  }
  double erreur() const { return n > 0 ? ecart() / std::sqrt(n) : 0; }
};

}  // namespace egyptiens
