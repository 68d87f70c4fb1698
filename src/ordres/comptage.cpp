// The programme runs when the search is estimated to cost more, with that
// cost as its budget: past it, it gives way to the search, which then costs
// what it would have; it is tried again only on an order estimated at twice
// that budget or more, so that the tries cost at most what the search does.
#include "ordres/comptage.hpp"

#include <limits>
#include <random>
#include <string>

#include "affichage/pagination.hpp"
#include "affichage/solution.hpp"
#include "denombrement/denombrement.hpp"
#include "denombrement/rangs.hpp"
#include "machine/memoire.hpp"
#include "parcours/parcours.hpp"
#include "parcours/sonde.hpp"
#include "pilotes/autres_rangs.hpp"
#include "pilotes/enumeration_rapide.hpp"

namespace egyptiens {

namespace {

// The search under a maximum costs 60 to 200 ns of a core per pass the
// probes count (1/1 and 1/2 under both Types, maxima 120 to 256), the
// programme 14 to 46 ns per unit of its work, on one core. The programme may
// take twice the search's time: the probes tend to see fewer passes than
// there are, and the search's threads do not all work on a short order.
constexpr double secondes_par_passe = 150e-9;
constexpr double secondes_par_travail = 25e-9;
constexpr double marge = 2;
// What one denominator costs the programme before any sum: its factors, and a
// division of the lcm of those left at its step (about 1 µs under 10^4).
constexpr double secondes_par_denominateur = 1e-6;
// Below this the search runs at once: the probes and the programme's start
// would cost about as much.
constexpr double recherche_immediate = 0.005;
constexpr unsigned sondes = 512;
// Past this many lines shown, the search shows them itself: the programme
// works each out from counts of its completions, which cost about 2.5 times
// the order's count a line (1/1 under Type 2, maxima 256 and 400, orders 9
// and 11, the first and the last).
constexpr std::size_t lignes_extraites = 64;
constexpr double comptes_par_ligne = 2.5;

// The status line and Ctrl-C while the programme counts, `n` the order
// shown (0: every order).
class Surveillance final : public SuiviDenombrement {
 public:
  Surveillance(Veille* v, const Entier& trouves, const Entier& n) : v_(v), trouves_(trouves), n_(n) {}
  explicit Surveillance(Calcul& k) : Surveillance(k.console.veille, k.r.sol, k.r.n) {}
  bool continuer(const Progres& p) override {
    travail_ = p.travail;
    Veille* v = v_;
    if (!v) return true;
    Avancement a{trouves_, n_, n_, n_, n_};
    a.etape = p.etape;
    a.etapes = p.etapes;
    a.sommes = p.etats;
    a.denominateur = p.d;
    v->avancement(a);
    return !v->interrompue();
  }
  double travail() const { return travail_; }

 private:
  Veille* const v_;
  const Entier &trouves_, &n_;
  double travail_ = 0;
};

// What the programme may take: three quarters of the memory available.
LimitesDenombrement limites_de_memoire() {
  LimitesDenombrement l;
  l.octets = memoire_disponible() / 4 * 3;
  return l;
}

std::string mega_octets(std::size_t octets) { return std::to_string((octets + (1u << 20) - 1) >> 20) + " Mo"; }

}  // namespace

std::vector<Entier> compter_chaque_ordre(Console& c, const Donnees& d, std::size_t bas, std::size_t haut) {
  if (!d.M.est_mot() || denominateurs_decides(d) > plus_de_denominateurs)
    throw Incalculable{Limite::memoire, "le maximum " + d.M.decimal() +
                                            " laisse trop de dénominateurs pour compter chaque ordre"};
  const LimitesDenombrement limites = limites_de_memoire();
  const Entier zero;
  Surveillance surveillance(c.veille, zero, zero);
  std::vector<Entier> par_ordre;
  switch (denombrer(d, {bas, haut}, limites, &surveillance, par_ordre)) {
    case FinDenombrement::fini:
      return par_ordre;
    case FinDenombrement::memoire:
      throw Incalculable{Limite::memoire, "le décompte de chaque ordre passe la mémoire permise (" +
                                              mega_octets(limites.octets) +
                                              ") : ses sommes partielles n'y tiennent pas"};
    default:
      return {};
  }
}

ComptageBorne::ComptageBorne(const Calcul& k, const Moteur& moteur, bool reprise_dans_l_ordre)
    : moteur_(moteur), premier_ordre_repris_(reprise_dans_l_ordre) {
  const Donnees& d = k.d;
  // The programme knows one maximum for all the terms, not one for x1 alone.
  permis_ = d.M != 0 && d.M1 == 0 && d.M.est_mot() && denominateurs_decides(d) <= plus_de_denominateurs &&
            moteur.methode == Methode::rapide && moteur.comptage != Comptage::recherche && (d.K < -1 || d.n == 0);
}

bool ComptageBorne::compter(Calcul& k) {
  if (premier_ordre_repris_) {
    premier_ordre_repris_ = false;
    return false;
  }
  Recherche& r = k.r;
  if (!permis_ || r.i == 0) return false;
  if (!comptes_) {
    const Essai e = essayer(k);
    if (e == Essai::recherche) return false;
    if (e == Essai::arrete) {
      r.i = 0;
      r.stop1 = 1;
      return true;
    }
  }
  const Entier c = r.nn < comptes_->size() ? (*comptes_)[r.nn] : Entier(0);
  if (c == 0) {
    r.i = 0;
    return true;
  }
  // Listing stays with the search.
  if (k.d.K >= -1) return false;
  return montrer_le_compte(k, c);
}

double ComptageBorne::secondes_de_recherche(const Calcul& k) const {
  const Donnees& d = k.d;
  const Recherche& r = k.r;
  Sonde sonde(d, r.nn, r.z, moteur_.reglage);
  Depart tout;
  tout.prefixe.resize(1);
  tout.haut = r.Max[1];
  tout.bas = r.Min[1];
  tout.p = d.P;
  tout.q = d.Q;
  // A fixed seed: the same calculation makes the same choice.
  std::mt19937_64 alea(r.nn);
  double passes = 0;
  for (unsigned j = 0; j < sondes; ++j) passes += sonde.passes(tout, alea);
  passes /= sondes;
  const unsigned fils = fils_de_la_recherche(moteur_) + (moteur_.autres_rangs ? moteur_.autres_rangs->fils() : 0);
  return passes * secondes_par_passe / fils;
}

ComptageBorne::Essai ComptageBorne::essayer(Calcul& k) {
  const Donnees& d = k.d;
  const Recherche& r = k.r;
  LimitesDenombrement limites = limites_de_memoire();
  double secondes = 0;
  if (moteur_.comptage == Comptage::estime) {
    secondes = secondes_de_recherche(k);
    if (secondes < recherche_immediate || secondes < 2 * budget_manque_ ||
        static_cast<double>(denominateurs_decides(d)) * secondes_par_denominateur > marge * secondes)
      return Essai::recherche;
    limites.travail = marge * secondes / secondes_par_travail;
  }
  // The order given, or from this one up in smallest-order mode.
  FenetreOrdres fenetre{r.nn, r.n2 != 0 ? r.nn : std::numeric_limits<std::size_t>::max()};
  if (r.n2 == 0 && d.maxn != 0 && d.maxn.en_taille()) fenetre.haut = *d.maxn.en_taille();
  Surveillance surveillance(k);
  std::vector<Entier> comptes;
  switch (denombrer(d, fenetre, limites, &surveillance, comptes)) {
    case FinDenombrement::fini:
      comptes_ = std::move(comptes);
      travail_du_compte_ = surveillance.travail();
      // What is left of the budget goes to the lines the count shows.
      budget_ = limites;
      budget_.travail -= travail_du_compte_;
      return Essai::compte;
    case FinDenombrement::arrete:
      return Essai::arrete;
    case FinDenombrement::travail:
      budget_manque_ = secondes;
      return Essai::recherche;
    case FinDenombrement::memoire:
      break;
  }
  // Out of memory: the search takes every order, as it would have.
  permis_ = false;
  return Essai::recherche;
}

bool ComptageBorne::montrer_le_compte(Calcul& k, const Entier& c) {
  Recherche& r = k.r;
  if (moteur_.compte_seul) {
    r.sol += c;
    r.i = 0;
    return true;
  }
  // The lines shown, and the last one, which voir_derniere shows unless it
  // was among them.
  std::vector<Entier> rangs = rangs_montres(k, c);
  if (rangs.empty() || rangs.back() != c) rangs.push_back(c);
  if (rangs.size() > lignes_extraites ||
      comptes_par_ligne * static_cast<double>(rangs.size()) * travail_du_compte_ > budget_.travail)
    return false;
  Surveillance surveillance(k);
  std::vector<std::vector<Entier>> x;
  const FinDenombrement fin = developpements_aux_rangs(k.d, r.nn, c, rangs, budget_, &surveillance, x);
  if (fin == FinDenombrement::arrete) {
    r.i = 0;
    r.stop1 = 1;
    return true;
  }
  if (fin != FinDenombrement::fini) return false;
  std::vector<std::string> textes(x.size());
  for (std::size_t j = 0; j < x.size(); ++j) ecrire_denominateurs(textes[j], r.nn, x[j]);
  voir_compte(k, c, [&](const std::vector<Entier>& montres, std::vector<std::string>& t) {
    t.assign(textes.begin(), textes.begin() + static_cast<std::ptrdiff_t>(montres.size()));
  });
  voir_derniere(k, DenominateursTexte(textes.back()));
  r.i = 0;
  return true;
}

}  // namespace egyptiens
