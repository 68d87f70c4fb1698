// Parameter entry: one lire_entier per field, each followed by a blank line
// (except the K question, whose blank line the caller writes).
#include "dialogue/parametres.hpp"

#include "console/lire_entier.hpp"

namespace egyptiens {

namespace {

// Asks for the parameters of one calculation in a fixed order and returns them normalised. Each
// rule goes to lire_entier as a predicate, and some depend on earlier answers: the maximum for xn
// is checked against the minimum, and the bounds on n are asked only when n was given as 0. The
// order of the questions therefore matters, and normaliser runs last, on the complete set.
void ligne_blanche(Console& c) { c.sortie << " \n"; }

}  // namespace

Donnees demander_parametres(Console& c) {
  Donnees d;
  ligne_blanche(c);
  d.n = lire_entier(c, "   Ordre  n (n>1), [0] si inconnu ? : ",
                    [](const Entier& v) { return v >= 0 && v != 1; });
  ligne_blanche(c);
  d.P = lire_entier(c, "   P  ? : ", [](const Entier& v) { return v >= 1; });
  ligne_blanche(c);
  d.Q = lire_entier(c, "   Q  ? : ", [](const Entier& v) { return v >= 1; });
  ligne_blanche(c);
  const Entier type = lire_entier(c, "   Type  [1] ou [2]  ? : ",
                                  [](const Entier& v) { return v == 1 || v == 2; });
  // T is one less than the number typed: type 1 gives 0, type 2 gives 1.
  d.T = type == 1 ? 0 : 1;
  ligne_blanche(c);
  const Entier parite =
      lire_entier(c, "   Parite  ( [1] : Impaire  / [2] : Paire  /  [0] : Indifferente )  ? : ",
                  [](const Entier& v) { return v >= 0 && v <= 2; });
  d.Parite = parite == 0 ? 0 : parite == 1 ? 1 : 2;
  ligne_blanche(c);
  d.m = lire_entier(c, "   Minimum pour x1 / [0] sinon ? : ", [](const Entier& v) { return v >= 0; });
  ligne_blanche(c);
  // 0 means no maximum, so it passes whatever the minimum: after m = 5, both 0 and 5 are accepted,
  // 4 is not.
  d.M = lire_entier(c, "   Maximum pour xn / [0] sinon ? : ",
                    [&](const Entier& v) { return v >= 0 && (v == 0 || v >= d.m); });
  ligne_blanche(c);
  if (d.n == 0) {
    d.minn = lire_entier(c, "   Minimum pour n (>1) / [0] sinon ? : ",
                         [](const Entier& v) { return v >= 0 && v != 1; });
    ligne_blanche(c);
    d.maxn = lire_entier(c, "   Maximum pour n (>1) / [0] sinon ? : ", [&](const Entier& v) {
      return v >= 0 && v != 1 && (v == 0 || v >= d.minn);
    });
    ligne_blanche(c);
  }
  // No predicate here, as negative values are display modes too.
  d.K = lire_entier(
      c,
      "  Voir les solutuons  [ K = 0 (toutes) | K>0 (les K suivantes) | -K (de K en K)  |  K = -1 (Fin du calcul) ] , K ? : ");
  ligne_blanche(c);
  normaliser(d);
  return d;
}

}  // namespace egyptiens
