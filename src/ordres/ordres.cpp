// Order loop: calculation set-up, one search per order, closing lines.
#include "ordres/ordres.hpp"

#include <algorithm>
#include <new>
#include <optional>

#include "affichage/pagination.hpp"
#include "calcul/calcul.hpp"
#include "machine/memoire.hpp"
#include "ordres/comptage.hpp"
#include "ordres/methode.hpp"
#include "ordres/somme_maximale.hpp"
#include "ordres/verifications.hpp"
#include "parcours/enumeration.hpp"
#include "pilotes/enumeration_rapide.hpp"
#include "reprise/reprise.hpp"

namespace egyptiens {

namespace {

constexpr const char* trop_grand = " \n   Ordre trop grand : ses tableaux ne tiennent pas en memoire.\n";
constexpr const char* memoire_insuffisante = " \n   Memoire insuffisante : le calcul s'arrete.\n";
constexpr const char* sans_dossier = " \n   Aucun dossier de travail pour factoriser : le calcul s'arrete.\n";

// The order's arrays do not fit: said in the dialogue's words, then to the
// doors as a limit, with the order named since the smallest-order mode
// chose it.
[[noreturn]] void ordre_trop_grand(Calcul& k) {
  k.console.sortie << trop_grand;
  std::string raison = "l'ordre ";
  k.r.n.ecrire(raison);
  throw Incalculable{Limite::memoire, raison + " est trop grand : ses tableaux ne tiennent pas en mémoire"};
}

// Smallest-order mode with a maximum M: every term is at least 1/M, so once
// n/M exceeds P/Q no order from n up can have an expansion.
bool au_dela_du_maximum(const Donnees& d, const Entier& n) {
  return d.M != 0 && n * d.Q > d.P * d.M;
}

// Smallest-order mode: the orders whose largest sum is below P/Q are ruled out
// without a word, so the search starts at the first one that reaches it
// instead of building and checking each one, which for a large P/Q would
// never end in practice. It goes no further than the first order where the
// loop would stop anyway, so that the output stays that of the plain loop:
// past maxn, past the maximum; and it adds terms only up to the orders that
// fit in memory, beyond which the largest sum of the last order the loop
// would reach, bounded, says whether every order before it is below.
void sauter_les_ordres_trop_petits(const Donnees& d, Entier& n, SommeMaximale& somme, const Entier& ordre_max) {
  Entier fin;  // 0 when only an expansion ends the loop
  if (d.maxn != 0) fin = d.maxn + 1;
  if (d.M != 0) {
    // The maximum test fires from the order whose last term m + (n − 1)T
    // passes M on, au_dela_du_maximum from the order past P·M/Q.
    Entier premier = quotient(d.P * d.M, d.Q) + 1;
    if (d.M < d.m) {
      premier = 1;
    } else if (d.T != 0) {
      Entier dernier = d.M - d.m;
      fmpz_fdiv_q_ui(dernier.get(), dernier.get(), d.T);
      dernier += 2;
      if (dernier < premier) premier = dernier;
    }
    if (fin == 0 || premier < fin) fin = premier;
  }
  const auto tous_en_dessous = [&](const Entier& jusqu_a) {
    return somme.encadrer(d.P, d.Q, jusqu_a) == std::strong_ordering::greater;
  };
  Entier fin_en_memoire = ordre_max + 1;
  if (fin != 0 && fin < fin_en_memoire) fin_en_memoire = fin;
  if (n < fin_en_memoire) {
    if (tous_en_dessous(fin_en_memoire - 1))
      n = fin_en_memoire;
    else
      fmpz_set_ui(n.get(), somme.premier_ordre_atteignant(d.P, d.Q, *n.en_taille(), *fin_en_memoire.en_taille()));
  }
  if (n > ordre_max && fin != 0 && n < fin && tous_en_dessous(fin - 1)) n = fin;
}

// P/Q against the order's largest sum. That of a large order is bounded
// first: adding all its terms would cost more than the rest of the order
// when it is ruled out, and cannot be done for one past memory.
std::optional<std::strong_ordering> comparer_a_la_somme(SommeMaximale& somme, const Donnees& d, const Entier& n,
                                                        bool en_memoire) {
  const auto cible = somme.encadrer(d.P, d.Q, n);
  if (cible || !en_memoire) return cible;
  return somme.comparer(d.P, d.Q, *n.en_taille());
}

// An order whose arrays would not fit: the checks that need none may still
// rule it out, with their messages. False when it would have to be
// searched, or when they cannot tell what it would write: the exact case
// writes its n terms, and the bounds of a large order's sum may not decide.
// In smallest-order mode, an order only below P/Q leaves larger orders to
// search beyond memory (sauter_les_ordres_trop_petits has ruled out the
// case where all up to the loop's end are below).
bool exclu_sans_tableaux(Calcul& k, std::optional<std::strong_ordering> cible) {
  const Donnees& d = k.d;
  const Recherche& r = k.r;
  const bool donne = r.n2 != 0;
  const bool maximum = d.M != 0 && dernier_terme(d, r.n) > d.M;
  const bool parite = regle_impaire(d, r.n);
  // n terms of at least 1/M each pass P/Q: the search would find nothing,
  // and with the maximum test silent the largest sum is above P/Q.
  const bool trop_de_termes = !maximum && au_dela_du_maximum(d, r.n);
  if (trop_de_termes) cible = std::strong_ordering::less;
  if (!cible) {
    if (donne || !(maximum || parite)) return false;
    cible = std::strong_ordering::greater;  // unsaid in this mode
  }
  if (*cible == 0 && !maximum) return false;
  if (!maximum && !parite && !trop_de_termes && (*cible < 0 || !donne)) return false;
  verifier_ordre(k, *cible);
  return true;
}

// The largest order whose per-order arrays (n + 2 entries each) fit in the
// memory the process may take now. Read once per calculation; orders beyond
// it end the calculation with a message instead of being refused by the
// system or killed. What the threads of the search will take is not theirs.
std::size_t plus_grand_ordre_en_memoire(const Moteur& moteur) {
  const std::size_t fils = moteur.methode == Methode::rapide ? fils_de_la_recherche(moteur) : 0;
  const std::size_t libre = memoire_disponible();
  const std::size_t niveaux = (libre - std::min(libre, fils * espace_d_un_fil)) / octets_par_niveau();
  return niveaux > 2 ? niveaux - 2 : 0;
}

void vider_tableaux(Recherche& r) {
  for (auto* t : {&r.x, &r.x0, &r.Max, &r.Min}) std::vector<Entier>().swap(*t);
}

// Builds the four arrays of order r.nn, n + 2 zeros each. False when they
// cannot be had.
bool construire_tableaux(Recherche& r) {
  try {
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

// A calculation left by an exception keeps the file as it last wrote it.
class SousReprise {
 public:
  explicit SousReprise(Reprise* r) : r_(r) {}
  ~SousReprise() {
    if (r_) r_->relacher();
  }
  SousReprise(const SousReprise&) = delete;
  SousReprise& operator=(const SousReprise&) = delete;

 private:
  Reprise* r_;
};

// The calculation itself; a limit leaves it by Incalculable, and the file
// stays as it was last written.
Bilan chercher_les_ordres(Console& c, Donnees& d, const Moteur& moteur) {
  Recherche r;
  Calcul k{c, d, r};

  debut_pagination(k);
  r.n2 = d.n;
  r.n = d.n != 0 ? d.n : d.minn != 0 ? d.minn : Entier(2);
  Reprise* const reprise = c.reprise;
  const Reprise::Debut debut = reprise ? reprise->commencer(k) : Reprise::Debut::nouveau;
  // Finished before: written again, as it was, without a search.
  if (debut == Reprise::Debut::fini) return reprise->bilan();
  const SousReprise sous_reprise(reprise);
  // A resumed calculation has written again what it wrote: its checks and
  // the orders it had ruled out are behind it.
  const bool reprise_faite = debut == Reprise::Debut::reprise;
  bool dans_l_ordre = reprise_faite && reprise->reprend_dans_l_ordre();
  if (!reprise_faite) verifier_calcul(k);
  if (d.K == -1) r.stop1 = 1;
  const std::size_t ordre_max = plus_grand_ordre_en_memoire(moteur);
  Entier ordre_max_entier;
  fmpz_set_ui(ordre_max_entier.get(), ordre_max);
  SommeMaximale somme(d.m, d.T, d.Q, d.n != 0 ? d.n : ordre_max_entier);
  if (!reprise_faite && d.n == 0 && r.stop1 == 0) sauter_les_ordres_trop_petits(d, r.n, somme, ordre_max_entier);

  const PendantLaRecherche veille(c.veille);
  ComptageBorne programme(k, moteur, dans_l_ordre);
  while ((r.sol == 0 || dans_l_ordre) && r.stop1 == 0 && (d.maxn == 0 || r.n <= d.maxn)) {
    // watch: a stop asked for between two enumerations
    if (c.veille && c.veille->interrompue()) break;
    if (reprise && !dans_l_ordre) reprise->ecrire_debut_ordre(k);
    if (r.n2 != 0)
      r.stop1 = 1;
    else if (au_dela_du_maximum(d, r.n))
      break;
    const auto taille = r.n.en_taille();
    const bool en_memoire = taille && *taille <= ordre_max;
    const auto cible = comparer_a_la_somme(somme, d, r.n, en_memoire);
    if (!en_memoire) {
      if (!exclu_sans_tableaux(k, cible)) ordre_trop_grand(k);
      if (r.stop1 == 0) r.n += 1;
      continue;
    }
    r.nn = *taille;
    // An order whose largest sum is below P/Q is only ruled out: it needs
    // no arrays, which for a large order would take longer than the rest.
    const bool tableaux = *cible <= 0;
    if (tableaux && !construire_tableaux(r)) ordre_trop_grand(k);
    r.z = d.Parite != 0 ? 2 : 1;
    r.i = 1;
    if (!dans_l_ordre) verifier_ordre(k, *cible);
    dans_l_ordre = false;
    if (tableaux) {
      bornes_niveau1(k);
      if (!programme.compter(k)) enumerer(k, moteur);
      vider_tableaux(r);
    }
    r.n += 1;
  }

  // A search stopped by the user has not seen every case.
  const bool interrompue = c.veille && c.veille->interrompue();
  c.sortie << " \n";
  if (r.n2 == 0 && r.sol == 0 && !interrompue) {
    c.sortie << "   Pas de possibilite dans ce cas \n \n";
    if (r.raison == Raison::aucune) r.raison = Raison::pas_de_possibilite;
  }
  if (reprise) reprise->finir(k);
  return {r.sol, r.sol != 0 ? r.nn : 0, r.raison};
}

}  // namespace

Bilan compter_tous_les_ordres(Console& c, const Donnees& d, std::size_t bas, std::size_t haut) {
  Bilan b;
  try {
    const PendantLaRecherche veille(c.veille);
    b.par_ordre = compter_chaque_ordre(c, d, bas, haut);
  } catch (const std::bad_alloc&) {
    throw Incalculable{Limite::memoire, "mémoire insuffisante : le calcul s'est arrêté avant sa fin"};
  }
  for (const Entier& n : b.par_ordre) b.nombre += n;
  return b;
}

Bilan chercher(Console& c, Donnees& d, const Moteur& moteur) {
  try {
    return chercher_les_ordres(c, d, moteur);
  } catch (const Incalculable& e) {
    if (e.limite == Limite::systeme) c.sortie << sans_dossier;
    c.sortie << " \n";  // the closing question on a line of its own, as after any calculation
    throw;
  } catch (const std::bad_alloc&) {
    c.sortie << memoire_insuffisante << " \n";
    throw Incalculable{Limite::memoire, "mémoire insuffisante : le calcul s'est arrêté avant sa fin"};
  }
}

namespace {

// What estimer and planifier share: the order's checks, as the search makes
// them. True when they settle it, its count then in b (a single expansion
// they write is counted); else k's order, step and level 1 are set.
bool regle_par_les_verifications(Calcul& k, const Moteur& moteur, BilanEstime& b) {
  Recherche& r = k.r;
  Donnees& d = k.d;
  debut_pagination(k);
  r.n2 = d.n;
  r.n = d.n;
  const auto taille = r.n.en_taille();
  const bool en_memoire = taille && *taille <= plus_grand_ordre_en_memoire(moteur);
  SommeMaximale somme(d.m, d.T, d.Q, d.n);
  const auto cible = comparer_a_la_somme(somme, d, r.n, en_memoire);
  if (!en_memoire) {
    if (!exclu_sans_tableaux(k, cible)) ordre_trop_grand(k);
  } else {
    r.nn = *taille;
    if (*cible <= 0 && !construire_tableaux(r)) ordre_trop_grand(k);
    r.z = d.Parite != 0 ? 2 : 1;
    r.i = 1;
    verifier_ordre(k, *cible);
    if (r.i != 0) bornes_niveau1(k);
    vider_tableaux(r);
    if (r.i != 0) return false;
  }
  b.exact = true;
  b.sondage.developpements = fmpz_get_d(r.sol.get());
  b.raison = r.raison;
  return true;
}

}  // namespace

BilanEstime estimer(Console& c, Donnees& d, const Moteur& moteur, const Objectif& objectif) {
  Recherche r;
  Calcul k{c, d, r};
  BilanEstime b;
  if (regle_par_les_verifications(k, moteur, b)) return b;
  const PendantLaRecherche veille(c.veille);
  try {
    b.sondage = sonder(d, r.nn, r.z, moteur, objectif, c.veille);
  } catch (const std::bad_alloc&) {
    throw Incalculable{Limite::memoire, "mémoire insuffisante : l'estimation s'est arrêtée avant sa fin"};
  }
  return b;
}

PlanOrdre planifier(Console& c, Donnees& d, const Moteur& moteur, double secondes, std::uint64_t graine) {
  Recherche r;
  Calcul k{c, d, r};
  PlanOrdre p;
  BilanEstime b;
  if (regle_par_les_verifications(k, moteur, b)) {
    p.exact = true;
    p.developpements = b.sondage.developpements;
    p.raison = b.raison;
    return p;
  }
  const PendantLaRecherche veille(c.veille);
  try {
    p.plan = egyptiens::planifier(d, r.nn, r.z, moteur, secondes, graine, c.veille);
  } catch (const std::bad_alloc&) {
    throw Incalculable{Limite::memoire, "mémoire insuffisante : le plan s'est arrêté avant sa fin"};
  }
  return p;
}

}  // namespace egyptiens
