// The plain level loop: bounds of each level from the exact remainder, values
// tried from the upper bound down, the last denominator settled directly.
#include "search/enumeration.hpp"

#include "display/pagination.hpp"
#include "search/enumeration_rapide.hpp"

namespace {

// Take 1/x[i] from the remainder, give it back.
void plus(Recherche& r) { r.reste.retirer_inverse(r.x[r.i]); }
void moins(Recherche& r) { r.reste.ajouter_inverse(r.x[r.i]); }

}  // namespace

std::size_t octets_par_niveau() { return 4 * sizeof(Entier) + octets_rapides_par_niveau(); }

void bornes_niveau1(Calcul& k) {
  Recherche& r = k.r;
  const Donnees& d = k.d;
  Entier& Max = r.Max[1];
  Entier& Min = r.Min[1];
  Entier t;
  bornes_du_reste(d, d.P, d.Q, r.nn, Min, Max, t);
  if (Min < d.m) Min = d.m;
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
          voir_solution(k);
        }
      }
      reculer(r);
    }
    if (r.i == 0) voir_derniere(k);
  }
}

namespace {

// The fast enumeration's settings for each method; the variants other than
// `rapide` hold it to one branch of its choices, for tests.
Reglage reglage(Methode methode) {
  switch (methode) {
    case Methode::rapide_essais: return {Strategie::essais, false};
    case Methode::rapide_diviseurs: return {Strategie::diviseurs, false};
    case Methode::rapide_rencontre: return {Strategie::rencontre, false};
    case Methode::rapide_grands: return {Strategie::choix, true};
    case Methode::rapide_grands_diviseurs: return {Strategie::diviseurs, true};
    case Methode::rapide_sans_elagage: return {Strategie::choix, false, false};
    case Methode::rapide:
    case Methode::reference: break;
  }
  return {};
}

}  // namespace

void enumerer(Calcul& k, Methode methode) {
  if (methode == Methode::reference)
    enumerer_reference(k);
  else
    enumerer_rapide(k, reglage(methode));
}
