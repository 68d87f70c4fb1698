// Start of the program and the loop over calculations.
#include "dialogue/programme.hpp"

#include "console/lire_entier.hpp"
#include "dialogue/banniere.hpp"
#include "dialogue/parametres.hpp"
#include "ordres/ordres.hpp"

namespace egyptiens {

int programme(Console& c, const Moteur& moteur, std::ostream* erreurs) {
  try {
    int calcul = 1;
    ecrire_banniere(c.sortie);
    const Entier aide = lire_entier(c, "   Afficher des explications :   Oui [1] / Non [0]   ?   : ",
                                    [](const Entier& v) { return v == 0 || v == 1; });
    if (aide == 1) ecrire_explications(c.sortie);
    while (calcul > 0) {
      calcul = 0;
      Donnees d = demander_parametres(c);
      try {
        chercher(c, d, moteur);
        // SIGTERM or SIGHUP during the search: the end, at a whole line.
        if (const int fin = c.veille ? c.veille->fin_du_programme() : 0) {
          c.sortie.flush();
          return fin;
        }
      } catch (const Incalculable& e) {
        // The dialogue has said a lack of memory; the rest, told in full.
        if (erreurs && e.limite != Limite::memoire) {
          *erreurs << "egyptiens : " << e.raison << '\n';
          erreurs->flush();
        }
      }
      calcul = lire_entier(c, "    [1] : Nouveau calcul / [0] : Fin   ? : ",
                           [](const Entier& v) { return v == 0 || v == 1; }) == 1;
    }
    c.sortie.flush();
    return 0;
  } catch (const FinEntree&) {
    // Input ran out before the user chose the end: close the open question's line.
    c.sortie << '\n';
    c.sortie.flush();
    return 1;
  }
}

}  // namespace egyptiens
