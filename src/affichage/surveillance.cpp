// The search's side of the watch: what it reports, and how it stops.
#include "affichage/surveillance.hpp"

namespace egyptiens {

bool surveiller(Calcul& k, const Entier& x1) {
  Veille& v = *k.console.veille;
  Recherche& r = k.r;
  v.avancement({r.sol, r.n, x1, r.Max[1], r.Min[1], r.part_faite, r.secondes_restantes});
  if (!v.interrompue()) return false;
  r.i = 0;
  r.stop1 = 1;
  return true;
}

}  // namespace egyptiens
