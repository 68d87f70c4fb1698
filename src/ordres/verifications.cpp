// Pre-checks of a calculation and of each order, on exact integers; the
// comparison with the largest sum comes from ordres/somme_maximale.hpp.
#include "ordres/verifications.hpp"

#include "affichage/pagination.hpp"

namespace egyptiens {

void verifier_calcul(Calcul& k) {
  if (k.d.Parite == 1 && k.d.Q.est_pair() && k.r.n2 == 0) {
    k.r.stop1 = 1;
    k.r.raison = Raison::impossible;
    k.console.sortie << " \n   Impossible dans ce cas.\n \n";
  }
}

Entier dernier_terme(const Donnees& d, const Entier& n) {
  Entier dernier = n - 1;
  fmpz_mul_ui(dernier.get(), dernier.get(), d.T);
  dernier += d.m;
  return dernier;
}

bool regle_impaire(const Donnees& d, const Entier& n) {
  return d.Parite == 1 && (d.Q.est_pair() || d.P.est_pair() != n.est_pair());
}

void verifier_ordre(Calcul& k, std::strong_ordering cible) {
  const Donnees& d = k.d;
  Recherche& r = k.r;
  std::ostream& out = k.console.sortie;
  const bool donne = r.n2 != 0;

  if (cible > 0) {
    r.i = 0;
    if (donne) {
      out << " \n   P/Q est trop grand.\n \n";
      r.raison = Raison::trop_grand;
    }
  }
  if (d.M != 0 && dernier_terme(d, r.n) > d.M) {
    r.i = 0;
    if (donne) {
      out << " \n   M est trop petit.\n \n";
      r.raison = Raison::m_trop_petit;
    } else {
      r.stop1 = 1;  // the last term only grows with n: no larger order can succeed
    }
  } else if (cible == 0) {
    Entier xj = d.m;
    for (std::size_t j = 1; j <= r.nn; ++j, xj += d.T) r.x[j] = xj;
    out << " \n";
    r.sol = 1;
    montrer(k, r.sol, DenominateursTableau(r.nn, r.x));
    r.i = 0;
  }
  if (regle_impaire(d, r.n)) r.i = 0;
}

}  // namespace egyptiens
