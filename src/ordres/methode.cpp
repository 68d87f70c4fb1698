// The choice of the enumeration of an order.
#include "ordres/methode.hpp"

#include "parcours/enumeration.hpp"
#include "parcours/parcours.hpp"
#include "pilotes/enumeration_rapide.hpp"

namespace egyptiens {

void enumerer(Calcul& k, const Moteur& moteur) {
  if (moteur.methode == Methode::reference)
    enumerer_reference(k);
  else
    enumerer_rapide(k, moteur);
}

std::size_t octets_par_niveau() { return 4 * sizeof(Entier) + octets_rapides_par_niveau(); }

}  // namespace egyptiens
