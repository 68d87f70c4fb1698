// Order loop: calculation set-up, one search per order, closing lines.
#include "search/ordres.hpp"

#include <new>

#include "common/calcul.hpp"
#include "display/pagination.hpp"
#include "search/enumeration.hpp"
#include "search/methode.hpp"
#include "search/memoire.hpp"
#include "search/verifications.hpp"

namespace {

// Smallest-order mode with a maximum M: every term is at least 1/M, so once
// n/M exceeds P/Q no order from n up can have an expansion.
bool au_dela_du_maximum(const Donnees& d, const Entier& n) {
  return d.M != 0 && n * d.Q > d.P * d.M;
}

// Type 1: the largest sum of order n is n/m, so every order below P·m/Q is
// too large and is ruled out without a word. Smallest-order mode starts past
// them instead of building and checking each one, which for a large P/Q
// would never end in practice.
void sauter_les_ordres_trop_petits(const Donnees& d, Entier& n) {
  if (d.T != 0) return;
  Entier premier = d.P * d.m;
  fmpz_cdiv_q(premier.get(), premier.get(), d.Q.get());
  if (premier > n) n = premier;
}

void vider_tableaux(Recherche& r) {
  for (auto* t : {&r.x, &r.x0, &r.Max, &r.Min}) std::vector<Entier>().swap(*t);
}

// Builds the four arrays of order r.n, n + 2 zeros each. False when they
// cannot be had (see search/memoire.hpp for the limit).
bool construire_tableaux(Recherche& r) {
  const auto taille = r.n.en_taille();
  if (!taille || !tableaux_tiennent_en_memoire(*taille)) return false;
  try {
    r.nn = *taille;
    for (auto* t : {&r.x, &r.x0, &r.Max, &r.Min}) t->assign(r.nn + 2, Entier());
  } catch (const std::bad_alloc&) {
    vider_tableaux(r);
    return false;
  }
  return true;
}

// The watch's window of a search: from the first order to the last, and
// closed also when the end of input leaves it.
class PendantLaRecherche {
 public:
  explicit PendantLaRecherche(Veille* v) : v_(v) {
    if (v_) v_->debut_recherche();
  }
  ~PendantLaRecherche() {
    if (v_) v_->fin_recherche();
  }
  PendantLaRecherche(const PendantLaRecherche&) = delete;
  PendantLaRecherche& operator=(const PendantLaRecherche&) = delete;

 private:
  Veille* v_;
};

}  // namespace

void chercher(Console& c, Donnees& d, const Moteur& moteur) {
  Recherche r;
  Calcul k{c, d, r};

  debut_pagination(k);
  r.n2 = d.n;
  r.n = d.n != 0 ? d.n : d.minn != 0 ? d.minn : Entier(2);
  if (d.n == 0) sauter_les_ordres_trop_petits(d, r.n);
  verifier_calcul(k);
  if (d.K == -1) r.stop1 = 1;

  const PendantLaRecherche veille(c.veille);
  while (r.sol == 0 && r.stop1 == 0 && (d.maxn == 0 || r.n <= d.maxn)) {
    // watch: a stop asked for between two enumerations
    if (c.veille && c.veille->interrompue()) break;
    if (r.n2 != 0)
      r.stop1 = 1;
    else if (au_dela_du_maximum(d, r.n))
      break;
    if (!construire_tableaux(r)) {
      c.sortie << " \n   Ordre trop grand : ses tableaux ne tiennent pas en memoire.\n";
      break;
    }
    r.z = d.Parite != 0 ? 2 : 1;
    r.i = 1;
    verifier_ordre(k);
    bornes_niveau1(k);
    enumerer(k, moteur);
    vider_tableaux(r);
    r.n += 1;
  }

  c.sortie << " \n";
  if (r.n2 == 0 && r.sol == 0) c.sortie << "   Pas de possibilite dans ce cas \n \n";
}
