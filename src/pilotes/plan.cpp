// Rounds over the pieces not yet placed: each estimated on every thread, those within the limit placed, the others cut and
// their parts estimated in the next round. Then neighbours are merged while
// their sum fits, and the top and the bottom of each level opened: the
// values past its bounds, which hold no expansion, belong to no piece.
#include "pilotes/plan.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "machine/horloge.hpp"
#include "parcours/sonde.hpp"
#include "pilotes/enumeration_rapide.hpp"
#include "pilotes/equipe.hpp"
#include "pilotes/graine.hpp"
#include "pilotes/sondeuse.hpp"

namespace egyptiens {

namespace {

// A piece's cost is its passes, estimated by probes of the work's law, times
// the CPU a pass takes in it, the ratio of time to passes over a few blocks
// of the walk timed there (flat across a level, where a Knuth estimate of
// the time itself spreads so that 16 blocks put order 8 at 0.04 s for 65).
// The passes spread too, most where the constraints empty many levels (1/1
// in 11 odd distinct terms: 256 probes gave 200 times too few): a piece
// fits only when its estimate and two standard errors do.
constexpr int sondes_par_morceau = 1024;
constexpr int blocs_par_morceau = 8;
constexpr std::uint64_t valeurs_par_bloc = 4096;
// Before any block is walked in a piece: a pass on words.
constexpr double seconde_par_passe = 1e-6;

// A piece in the making: its unit, and the level it lies in, under its prefix.
struct EnCours {
  Depart unite;
  Entier niveau_bas, niveau_haut;
  double secondes = 0, au_plus = 0;  // estimated, and with two standard errors
  double rythme = seconde_par_passe;  // seconds a pass, the parent's until the piece's own blocks say
  std::uint64_t id = 0;
};

bool voisins(const Depart& a, const Depart& b, unsigned z) {
  if (a.b != b.b || a.prefixe != b.prefixe) return false;
  Entier suivant = b.haut;
  suivant += z;
  return suivant == a.bas;
}

}  // namespace

Plan planifier(const Donnees& d, std::size_t n, unsigned z, const Moteur& moteur, double limite, std::uint64_t graine,
               Veille* veille) {
  Plan plan;
  Equipe<Sondeuse> equipe(fils_de_la_recherche(moteur), [&](const std::atomic<bool>& arret) {
    return std::make_unique<Sondeuse>(d, n, z, moteur.reglage, arret);
  });
  Sonde coupeur(d, n, z, moteur.reglage);
  std::vector<EnCours> a_estimer(1), places;
  a_estimer[0].unite = ordre_entier(d, n);
  a_estimer[0].niveau_bas = a_estimer[0].unite.bas;
  a_estimer[0].niveau_haut = a_estimer[0].unite.haut;
  std::uint64_t prochain_id = 1;
  bool interrompu = false;
  const auto arreter = [&] { return interrompu = interrompu || (veille && veille->interrompue()); };
  // The pieces form a tree; the leaves, in the walk's order, are the plan.
  struct Noeud {
    std::vector<std::size_t> enfants;  // into noeuds; empty: the piece placed, `place`
    std::size_t place = SIZE_MAX;      // none: a piece with no expansion, left out
  };
  std::vector<Noeud> noeuds(1);
  std::vector<std::size_t> noeud_de(1, 0);  // a_estimer[i]'s node
  while (!a_estimer.empty()) {
    const auto estimer = [&](Sondeuse& c, std::size_t i) {
      EnCours& e = a_estimer[i];
      Somme passes;
      double temps = 0, passes_chronometrees = 0;
      for (int k = 0; k < sondes_par_morceau && !c.compte.arrete(); ++k) {
        c.alea.seed(graine_de(graine, e.id, static_cast<std::uint64_t>(k)));
        passes.ajouter(c.sonde.passes(e.unite, c.alea));
      }
      for (int k = 0; k < blocs_par_morceau && !c.compte.arrete(); ++k) {
        c.alea.seed(graine_de(~graine, e.id, static_cast<std::uint64_t>(k)));
        const Tirage t = c.sonde.bloc(e.unite, c.alea, valeurs_par_bloc);
        if (t.poids == 0) continue;
        const double avant = secondes_du_fil();
        c.compte.compter(t.unite);
        temps += secondes_du_fil() - avant;
        passes_chronometrees += static_cast<double>(c.compte.passes());
      }
      if (passes_chronometrees > 0) e.rythme = temps / passes_chronometrees;
      e.secondes = passes.moyenne() * e.rythme;
      e.au_plus = (passes.moyenne() + 2 * passes.erreur()) * e.rythme;
    };
    if (!equipe.tour(a_estimer.size(), estimer, arreter)) {
      plan.interrompu = true;
      return plan;
    }
    std::vector<EnCours> suivants;
    std::vector<std::size_t> noeuds_suivants;
    std::vector<Depart> parts;
    for (std::size_t i = 0; i < a_estimer.size(); ++i) {
      EnCours& e = a_estimer[i];
      parts.clear();
      if (e.au_plus > limite) {
        // The last levels' values cost about alike: equal parts, as many as the cost asks.
        if (e.unite.b + 2 >= n)
          coupeur.partager(e.unite, static_cast<std::uint64_t>(std::ceil(e.secondes / limite)), parts);
        else
          coupeur.decouper(e.unite, parts);
      }
      const std::size_t noeud = noeud_de[i];
      if (parts.size() <= 1 && !(parts.size() == 1 && parts[0].b != e.unite.b)) {
        // Within the limit, or a range of one problem that cannot be cut further.
        if (e.au_plus > limite && parts.empty() && e.unite.b + 2 < n) continue;  // an empty level below: no piece
        noeuds[noeud].place = places.size();
        places.push_back(std::move(e));
        continue;
      }
      for (Depart& u : parts) {
        EnCours& f = suivants.emplace_back();
        const bool descend = u.b != e.unite.b;
        f.niveau_bas = descend ? u.bas : e.niveau_bas;
        f.niveau_haut = descend ? u.haut : e.niveau_haut;
        f.unite = std::move(u);
        f.rythme = e.rythme;
        f.id = prochain_id++;
        noeuds[noeud].enfants.push_back(noeuds.size());
        noeuds_suivants.push_back(noeuds.size());
        noeuds.emplace_back();
      }
    }
    a_estimer = std::move(suivants);
    noeud_de = std::move(noeuds_suivants);
  }
  // The leaves in the walk's order.
  std::vector<std::size_t> pile{0};
  std::vector<EnCours*> feuilles;
  while (!pile.empty()) {
    const Noeud& v = noeuds[pile.back()];
    pile.pop_back();
    if (v.enfants.empty()) {
      if (v.place < places.size()) feuilles.push_back(&places[v.place]);
      continue;
    }
    for (auto it = v.enfants.rbegin(); it != v.enfants.rend(); ++it) pile.push_back(*it);
  }
  // Neighbours merged under the test a piece was placed by: the sum and two
  // standard errors of it within the limit.
  double variance_du_dernier = 0;
  for (EnCours* e : feuilles) {
    const double ecart = (e->au_plus - e->secondes) / 2, variance = ecart * ecart;
    if (!plan.morceaux.empty()) {
      Morceau& dernier = plan.morceaux.back();
      if (voisins(dernier.unite, e->unite, z) &&
          dernier.secondes + e->secondes + 2 * std::sqrt(variance_du_dernier + variance) <= limite) {
        dernier.unite.bas = e->unite.bas;
        dernier.secondes += e->secondes;
        dernier.ouvert_en_bas = e->unite.bas == e->niveau_bas;
        variance_du_dernier += variance;
        continue;
      }
    }
    variance_du_dernier = variance;
    Morceau& m = plan.morceaux.emplace_back();
    m.unite = e->unite;
    m.secondes = e->secondes;
    m.ouvert_en_haut = e->unite.haut == e->niveau_haut;
    m.ouvert_en_bas = e->unite.bas == e->niveau_bas;
  }
  for (const Morceau& m : plan.morceaux) plan.secondes += m.secondes;
  return plan;
}

}  // namespace egyptiens
