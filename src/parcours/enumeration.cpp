// The plain level loop: bounds of each level from the exact remainder, values
// tried from the upper bound down, the last denominator settled directly.
#include "parcours/enumeration.hpp"

#include "affichage/pagination.hpp"
#include "affichage/surveillance.hpp"

namespace egyptiens {

namespace {

// Take 1/x[i] from the remainder, give it back.
void plus(Recherche& r) { r.reste.retirer_inverse(r.x[r.i]); }
void moins(Recherche& r) { r.reste.ajouter_inverse(r.x[r.i]); }

}  // namespace

void bornes_niveau1(Calcul& k) {
  Recherche& r = k.r;
  const Donnees& d = k.d;
  Entier& Max = r.Max[1];
  Entier& Min = r.Min[1];
  Entier t;
  bornes_premier_niveau(d, r.nn, Min, Max, t);
  if (Max < Min || r.i == 0) {
    r.i = 0;
    return;
  }
  r.x[1] = Max;
}

namespace {

// Steps level i to its next smaller value, giving up used-up levels on the way.
void reculer(Recherche& r) {
  while (r.i != 0) {
    moins(r);
    if (r.x[r.i] > r.Min[r.i]) {
      r.x[r.i] -= r.z;
      plus(r);
      return;
    }
    r.i -= 1;
  }
}

}  // namespace

void enumerer_reference(Calcul& k) {
  Recherche& r = k.r;
  const Donnees& d = k.d;
  const std::size_t n = r.nn;
  if (r.i == 0) return;
  // Only this loop keeps the remainder in r; the fast one keeps its own.
  r.reste = Rationnel(d.P, d.Q);
  plus(r);
  Entier t;
  unsigned passes = 0;  // watch
  while (r.i != 0) {
    const std::size_t i = r.i;
    bool descente = false;
    if (i < n - 1) {
      Entier& Max = r.Max[i + 1];
      Entier& Min = r.Min[i + 1];
      bornes_apres(d, r.p(), r.q(), n - i, r.x[i], Min, Max, t);
      if (Max >= Min) {
        r.x[i + 1] = Max;
        r.i = i + 1;
        plus(r);
        descente = true;
      }
    }
    if (!descente) {
      if (i == n - 1 && r.p() == 1 && !mauvaise_parite(d, r.q()) && (d.M == 0 || r.q() <= d.M)) {
        fmpz_add_ui(t.get(), r.x[n - 1].get(), d.T);
        if (r.q() >= t) {
          r.x[n] = r.q();
          r.sol += 1;
          for (std::size_t j = 1; j <= n; ++j) r.x0[j] = r.x[j];
          voir_solution(k, DenominateursTableau(n, r.x));
        }
      }
      reculer(r);
    }
    arret_demande(k, passes);  // watch: may set i to 0
    if (r.i == 0) voir_derniere(k, DenominateursTableau(n, r.x0));
  }
}

}  // namespace egyptiens
