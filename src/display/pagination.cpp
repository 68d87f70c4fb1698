// The four display modes: K = 0 all, K > 0 pages of K, K < -1 every -K-th,
// K = -1 stop.
#include "display/pagination.hpp"

#include "dialogue/lire_entier.hpp"
#include "display/solution.hpp"

// Decides which solutions are written and when a new K is asked. This function runs first: it sets
// K1, the solution number that triggers the next question, and sol0, the last number written in
// every -K-th mode. voir_solution then updates both as solutions arrive, and voir_derniere reads
// sol0 at the end.
void debut_pagination(Calcul& k) {
  k.r.K1 = k.d.K;
  k.r.sol0 = 0;
}

void voir_solution(Calcul& k) {
  Recherche& r = k.r;
  Entier& K = k.d.K;
  std::ostream& out = k.console.sortie;
  if (K == 0) {
    solution(out, r.sol, r.nn, r.x, r.n2);
  } else if (K < -1) {
    // K = -10 writes solutions 1, 10, 20 and so on.
    if (r.sol == 1 || r.sol.est_multiple_de(K)) {
      solution(out, r.sol, r.nn, r.x, r.n2);
      r.sol0 = r.sol;
    }
  } else if (K > 0) {
    solution(out, r.sol, r.nn, r.x, r.n2);
    if (r.sol >= r.K1) {
      out << " \n";
      Veille* veille = k.console.veille;
      if (veille) veille->avant_question();
      K = lire_entier(k.console,
                      "  Voir les solutions  [ K = 0 (toutes) | K>0 (les K suivantes) | -K (de K en K)  |  K = -1 (Fin du calcul) ] , K ? : ");
      if (veille) veille->apres_question();
      out << " \n";
      // With K1 = 3, answering 2 here puts the next question at solution 5.
      if (K > 0)
        r.K1 += K;
      else if (K == -1)
        r.i = 0;
    }
  }
}

// After 25 solutions with K = -10, sol0 is 20, so number 25 is written from the copy in x0.
void voir_derniere(Calcul& k) {
  if (k.d.K < -1 && k.r.sol0 != k.r.sol) solution(k.console.sortie, k.r.sol, k.r.nn, k.r.x0, k.r.n2);
}
