// The choice of the enumeration of an order.
#include "search/methode.hpp"

#include "search/enumeration.hpp"
#include "search/enumeration_rapide.hpp"
#include "search/parcours.hpp"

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

void enumerer(Calcul& k, const Moteur& moteur) {
  if (moteur.methode == Methode::reference)
    enumerer_reference(k);
  else
    enumerer_rapide(k, reglage(moteur.methode), moteur);
}

std::size_t octets_par_niveau() { return 4 * sizeof(Entier) + octets_rapides_par_niveau(); }
