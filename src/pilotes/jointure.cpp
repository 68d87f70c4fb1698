// The join takes the lines of the first unit of the list as they are
// published, so that they show as they are found, and a counting unit's
// count once it ends, replaying it where a line to show falls inside it.
// Between units, with nothing of the head unit joined, it has the estimate
// and the checkpoint brought up to date.
#include "pilotes/jointure.hpp"

#include <cstring>
#include <memory>
#include <string_view>

#include "affichage/pagination.hpp"
#include "affichage/solution.hpp"
#include "pilotes/ordonnanceur.hpp"
#include "reprise/suivi_ordre.hpp"

namespace egyptiens {

namespace {

// Replays a counting unit for the expansions of the given ranks.
class DestinataireRejeu final : public Destinataire {
 public:
  DestinataireRejeu(const std::vector<std::uint64_t>& rangs, std::vector<std::string>& textes, std::size_t n)
      : rangs_(rangs), textes_(textes), n_(n) {}
  bool recevoir(const std::vector<Entier>& x, bool) override {
    if (++compte_ != rangs_[suivant_]) return true;
    ecrire_denominateurs(textes_.emplace_back(), n_, x);
    return ++suivant_ < rangs_.size();
  }
  // Counts stop short of the next rank wanted.
  std::uint64_t en_bloc() override { return rangs_[suivant_] - compte_ - 1; }
  bool recevoir_compte(std::uint64_t nombre, const std::vector<Entier>&, bool, const Entier&, const Entier&) override {
    compte_ += nombre;
    return true;
  }
  Suite controle() override { return Suite::continuer; }

 private:
  const std::vector<std::uint64_t>& rangs_;
  std::vector<std::string>& textes_;
  const std::size_t n_;
  std::uint64_t compte_ = 0;
  std::size_t suivant_ = 0;
};

class Jointure {
 public:
  Jointure(Calcul& k, const Moteur& moteur, FilsDeCalcul& fils_de_calcul, unsigned fils)
      : k_(k), ordonnanceur_(k, moteur, fils_de_calcul, fils), suivi_(k, moteur.reglage) {}

  std::optional<std::string> joindre(SuiteOrdre suite);

 private:
  void joindre_lignes(const std::string& lignes, std::optional<std::string>& derniere, bool& fin);

  Calcul& k_;
  Ordonnanceur ordonnanceur_;
  SuiviOrdre suivi_;
  std::unique_ptr<Parcours> rejoueur_;  // the join's own
  std::uint64_t passes_jointes_ = 0;    // of the order, before the units of the list
};

// The lines of one published piece, each handed to the paging in turn.
void Jointure::joindre_lignes(const std::string& lignes, std::optional<std::string>& derniere, bool& fin) {
  Recherche& r = k_.r;
  if (lignes.empty()) return;
  if (voir_toutes(k_, lignes)) {
    const std::size_t fin_avant = lignes.size() - 1;
    const std::size_t avant = lignes.rfind('\n', fin_avant - 1);
    const std::size_t debut_derniere = avant == std::string::npos || fin_avant == 0 ? 0 : avant + 1;
    derniere = lignes.substr(debut_derniere, fin_avant - debut_derniere);
    return;
  }
  const char* debut = lignes.data();
  const char* const bout = debut + lignes.size();
  const char* ligne = debut;
  while (ligne < bout) {
    const char* nl = static_cast<const char*>(std::memchr(ligne, '\n', static_cast<std::size_t>(bout - ligne)));
    const std::string_view texte(ligne, static_cast<std::size_t>(nl - ligne));
    r.sol += 1;
    voir_solution(k_, DenominateursTexte(texte));
    if (r.i == 0) {
      fin = true;
      return;
    }
    if (nl + 1 == bout) derniere = std::string(texte);
    ligne = nl + 1;
  }
}

std::optional<std::string> Jointure::joindre(SuiteOrdre suite) {
  std::optional<std::string> derniere = std::move(suite.derniere);
  passes_jointes_ = suite.passes;
  suivi_.commencer();
  Ordonnanceur& o = ordonnanceur_;
  std::unique_lock l = o.verrouiller();
  o.commencer(std::move(suite.unites));
  bool fin = false;
  while (o.tete() && !fin && !o.en_erreur()) {
    Unite* u = o.tete();
    // Between units the state is whole: what was joined, and the units left.
    if (!u->entamee && suivi_.du()) {
      std::vector<UniteReprise> reste = o.releve();
      const std::uint64_t ici = o.passes_ici();
      l.unlock();
      suivi_.faire_le_point(std::move(reste), derniere, passes_jointes_, ici);
      l.lock();
    }
    if (u->entamee) suivi_.si_sigterm();
    u->tete.store(true, std::memory_order_release);
    if (o.personne_pour(*u)) {
      // Run it here. Otherwise a thread takes it soon, and whatever it
      // holds, a long factorisation included, keeps neither the output nor
      // Ctrl-C waiting.
      o.executer(*u, l, rejoueur_, true);
      continue;
    }
    if (u->morceaux.empty() && u->etat != Unite::Etat::finie) {
      o.attendre(l);
      l.unlock();
      fin = veiller(k_, *u);
      l.lock();
      continue;
    }
    const std::vector<std::string> morceaux = o.prendre_morceaux(*u);
    if (!morceaux.empty()) u->entamee = true;
    const bool finie = u->etat == Unite::Etat::finie;
    l.unlock();
    for (const std::string& m : morceaux) {
      joindre_lignes(m, derniere, fin);
      if (fin) break;
    }
    if (!fin && finie && u->compter && u->compte > 0) {
      voir_bloc(k_, u->compte, DenominateursTexte(u->premier), DenominateursTexte(u->dernier),
                [&](const std::vector<std::uint64_t>& rangs, std::vector<std::string>& textes) {
                  if (!rejoueur_) rejoueur_ = o.nouveau_parcours();
                  DestinataireRejeu rejeu(rangs, textes, k_.r.nn);
                  std::vector<Depart> rien;
                  rejoueur_->parcourir(u->depart, rejeu, rien);
                });
      derniere = u->dernier;
    }
    if (!fin) fin = veiller(k_, *u);
    if (!fin) o.revoir_le_mode();
    l.lock();
    if (finie && !fin) {
      passes_jointes_ += u->passes;
      o.retirer_tete();
    }
  }
  o.relancer_l_erreur();
  return derniere;
}

}  // namespace

std::optional<std::string> chercher_en_parallele(Calcul& k, const Moteur& moteur, FilsDeCalcul& fils_de_calcul,
                                                 unsigned fils, SuiteOrdre suite) {
  Jointure jointure(k, moteur, fils_de_calcul, fils);
  return jointure.joindre(std::move(suite));
}

}  // namespace egyptiens
