// The whole order as one unit on the calling thread, each expansion straight
// to the paging; after a few milliseconds, when more threads may run, the
// unit is cut and the rest of the order goes to the parallel search. Short
// searches thus never start a thread.
#include "pilotes/enumeration_rapide.hpp"

#include <memory>
#include <new>

#include "affichage/pagination.hpp"
#include "affichage/surveillance.hpp"
#include "machine/horloge.hpp"
#include "machine/memoire.hpp"
#include "machine/processeurs.hpp"
#include "parcours/enumeration.hpp"
#include "parcours/parcours.hpp"
#include "pilotes/autres_rangs.hpp"
#include "pilotes/jointure.hpp"
#include "reprise/etat.hpp"
#include "reprise/reprise.hpp"

namespace egyptiens {

namespace {

constexpr long long delai_avant_fils_ms = 2;

class DestinataireDirect final : public Destinataire {
 public:
  DestinataireDirect(Calcul& k, const Parcours& parcours, bool relais, bool tout_de_suite)
      : k_(k), parcours_(parcours), relais_(relais), tout_de_suite_(tout_de_suite), debut_ms_(horloge_ms()) {}

  bool recevoir(const std::vector<Entier>& x, bool prefixe_neuf) override {
    Recherche& r = k_.r;
    r.sol += 1;
    copier_developpement(x, prefixe_neuf, r.x0);
    voir_solution(k_, DenominateursTableau(r.nn, x));
    if (libres_ > 0) --libres_;
    return r.i != 0;
  }

  // In interval mode a count may start or end on a line shown, not pass over
  // one: it runs up to the first multiple of −K from sol + 2.
  std::uint64_t en_bloc() override {
    const Entier& K = k_.d.K;
    if (COEFF_IS_MPZ(*K.get()) ? fmpz_sgn(K.get()) > 0 : *K.get() >= -1) {
      libres_ = 0;
      return 0;
    }
    if (libres_ < 2) {
      fmpz_add_ui(t_.get(), k_.r.sol.get(), 1);
      fmpz_neg(pas_.get(), K.get());
      fmpz_fdiv_q(t_.get(), t_.get(), pas_.get());
      fmpz_add_ui(t_.get(), t_.get(), 1);
      fmpz_mul(t_.get(), t_.get(), pas_.get());
      t_ -= k_.r.sol;
      libres_ = fmpz_abs_fits_ui(t_.get()) ? fmpz_get_ui(t_.get()) : ~std::uint64_t{0};
    }
    return libres_;
  }

  bool recevoir_compte(std::uint64_t nombre, const std::vector<Entier>& x, bool prefixe_neuf, const Entier& a_fin,
                       const Entier& b_fin) override {
    Recherche& r = k_.r;
    copier_dernier(x, prefixe_neuf, a_fin, b_fin, r.x0);
    voir_bloc(k_, nombre, DenominateursTableau(r.nn, x), DenominateursTableau(r.nn, r.x0),
              [](const std::vector<std::uint64_t>&, std::vector<std::string>&) {});
    libres_ -= nombre;
    return true;
  }

  Suite controle() override {
    if (interrompue()) return Suite::arreter;
    if (relais_ && (tout_de_suite_ || horloge_ms() - debut_ms_ >= delai_avant_fils_ms)) return Suite::couper;
    return Suite::continuer;
  }

  // The status line and Ctrl-C while a long factorisation runs.
  bool patienter() override { return !interrompue(); }

 private:
  bool interrompue() { return k_.console.veille != nullptr && surveiller(k_, parcours_.x()[1]); }

  Calcul& k_;
  const Parcours& parcours_;
  const bool relais_, tout_de_suite_;
  const long long debut_ms_;
  std::uint64_t libres_ = 0;  // what en_bloc allows, kept while sol only grows by it
  Entier t_, pas_;
};

}  // namespace

unsigned fils_de_la_recherche(const Moteur& moteur) {
  return fils_qui_tiennent(moteur.fils != 0 ? moteur.fils : processeurs_disponibles());
}

void enumerer_rapide(Calcul& k, const Moteur& moteur) {
  Recherche& r = k.r;
  if (r.i == 0) return;
  // The team of an earlier order keeps its size.
  const unsigned fils = r.fils_de_calcul ? r.fils_de_calcul->fils() : fils_de_la_recherche(moteur);
  const unsigned ailleurs = moteur.autres_rangs ? moteur.autres_rangs->fils() : 0;
  // The checkpoint is taken from the parallel search's units, one thread or more.
  Reprise* const reprise = k.console.reprise;
  const bool relais = (fils + ailleurs > 1 || reprise) && r.nn <= plus_grand_ordre_en_unites;
  std::unique_ptr<Parcours> parcours;
  try {
    parcours =
        std::make_unique<Parcours>(k.d, r.nn, r.z, moteur.reglage, moteur.petites_unites ? 1 : passes_par_controle);
  } catch (const std::bad_alloc&) {
    // Not enough memory for the per-level data: the plain loop needs none.
    enumerer_reference(k);
    return;
  }
  Depart tout;
  tout.prefixe.resize(1);
  tout.haut = r.Max[1];
  tout.bas = r.Min[1];
  tout.p = k.d.P;
  tout.q = k.d.Q;
  SuiteOrdre suite;
  bool coupee = false;
  if (reprise && reprise->reprend_dans_l_ordre()) {
    suite.unites = reprise->prendre_unites();
    suite.derniere = reprise->derniere();
    suite.passes = reprise->passes_ordre();
    coupee = true;
  } else {
    DestinataireDirect direct(k, *parcours, relais, moteur.petites_unites);
    std::vector<Depart> reste;
    coupee = parcours->parcourir(tout, direct, reste) == Parcours::Fin::coupee;
    if (coupee) {
      for (Depart& d : reste) suite.unites.emplace_back().depart = std::move(d);
      suite.passes = parcours->passes();
      if (r.sol != 0) ecrire_denominateurs(suite.derniere.emplace(), r.nn, r.x0);
    }
    if (reprise) reprise->compter(parcours->passes());
  }
  std::optional<std::string> derniere;
  if (coupee) {
    parcours.reset();
    if (!r.fils_de_calcul) r.fils_de_calcul = std::make_shared<FilsDeCalcul>(fils, !moteur.garder_les_fils);
    derniere = chercher_en_parallele(k, moteur, *r.fils_de_calcul, fils, std::move(suite));
  }
  r.i = 0;
  if (derniere)
    voir_derniere(k, DenominateursTexte(*derniere));
  else
    voir_derniere(k, DenominateursTableau(r.nn, r.x0));
}

}  // namespace egyptiens
