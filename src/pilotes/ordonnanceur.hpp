// The units of the parallel search of one order and who runs them: the list
// in the order of the tree, the reserve of ready units, oneTBB's threads that
// take them and the loans to the other ranks, all under one mutex. The join
// (jointure.cpp) takes from the head of the list what its unit found.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "calcul/calcul.hpp"
#include "parcours/parcours.hpp"
#include "pilotes/autres_rangs.hpp"
#include "pilotes/chronologie_unites.hpp"
#include "pilotes/fils_de_calcul.hpp"
#include "pilotes/moteur.hpp"
#include "reprise/etat.hpp"

namespace egyptiens {

struct Unite {
  explicit Unite(Depart&& d) : depart(std::move(d)) {}
  Depart depart;
  enum class Etat { prete, en_cours, finie } etat = Etat::prete;
  bool compter = false;             // counts instead of writing its lines
  std::atomic<bool> tete{false};    // the join waits for it: publish lines as they come
  std::vector<std::string> morceaux; // lines published, not yet joined
  std::uint64_t compte = 0;         // counting units: expansions found,
  std::string premier, dernier;     // and the first and last of them
  std::size_t poids = 0;            // what it counts for in the budget once finished
  std::uint64_t passes = 0;         // once finished
  bool entamee = false;             // the join has taken some of its lines
  Unite* suivant = nullptr;
};

// Tree order between units: their prefixes and first values compared from
// level 1 down, larger values first, as the search goes.
struct AvantDansLArbre {
  bool operator()(const Unite* a, const Unite* b) const {
    const Depart &u = a->depart, &v = b->depart;
    const std::size_t l = std::min(u.b, v.b);
    for (std::size_t j = 1; j < l; ++j)
      if (u.prefixe[j] != v.prefixe[j]) return u.prefixe[j] > v.prefixe[j];
    const Entier& x = u.b == l ? u.haut : u.prefixe[l];
    const Entier& y = v.b == l ? v.haut : v.prefixe[l];
    return x > y;
  }
};

// Progress and Ctrl-C while unit u is joined or runs on the join's thread.
// True when the user has stopped the calculation.
bool veiller(Calcul& k, const Unite& u);

class DestinataireLocal;

class Ordonnanceur final : public Preteur {
 public:
  Ordonnanceur(Calcul& k, const Moteur& moteur, FilsDeCalcul& fils_de_calcul, unsigned fils);
  // Stops every unit, and returns once no thread or rank runs one.
  ~Ordonnanceur();

  // The lock the join holds to call what follows, up to revoir_le_mode.
  std::unique_lock<std::mutex> verrouiller() { return std::unique_lock(m_); }

  // The units of the order, in the order of the tree; the threads and the
  // other ranks start on them.
  void commencer(std::vector<UniteReprise>&& unites);
  Unite* tete() const { return tete_; }
  // The head unit u is ready, and no thread will take it soon: the budget
  // keeps them from it, or none is left.
  bool personne_pour(const Unite& u) const { return u.etat == Unite::Etat::prete && (taches_ == 0 || !choisir()); }
  // Runs a ready unit with `parcours`; returns with the lock held again.
  void executer(Unite& u, std::unique_lock<std::mutex>& l, std::unique_ptr<Parcours>& parcours,
                bool par_la_jointure = false);
  // Waits a little for the head unit to publish lines or end.
  void attendre(std::unique_lock<std::mutex>& l) { reveil_.wait_for(l, std::chrono::milliseconds(20)); }
  // The lines the unit has published since last taken, out of the budget.
  std::vector<std::string> prendre_morceaux(Unite& u);
  // The head unit, finished and joined, leaves the list.
  void retirer_tete();
  // The units from the head on, as a checkpoint keeps them; the head unit
  // must be untouched by the join. In interval mode a finished unit that
  // wrote its lines is kept as the count it is (its first and last lines),
  // which a resume replays for the lines it shows, as it does a unit that
  // counted: its lines found ahead of the join would weigh up to the budget.
  std::vector<UniteReprise> releve() const;
  // Passes run by this process in the order.
  std::uint64_t passes_ici() const { return passes_ici_; }
  bool en_erreur() const { return static_cast<bool>(erreur_); }
  void relancer_l_erreur() const {
    if (erreur_) std::rethrow_exception(erreur_);
  }

  // The paging question may have turned to interval mode: units started
  // from now on count. Called without the lock, by the join only.
  void revoir_le_mode();
  // A walk of the order, for a unit that the caller runs itself.
  std::unique_ptr<Parcours> nouveau_parcours() const {
    return std::make_unique<Parcours>(k_.d, n_, k_.r.z, reglage_, periode_);
  }

  // The sink of a unit run here calls these.
  Destinataire::Suite controle(DestinataireLocal& p);
  bool patienter(const DestinataireLocal& p);
  unsigned morceaux() const;

  // The other ranks' side.
  std::optional<Pret> prendre() override;
  void rendre(std::uintptr_t jeton, Rapport&& rapport) override;

 private:
  static void tache(void* ordonnanceur) { static_cast<Ordonnanceur*>(ordonnanceur)->travailler(); }
  void travailler();
  // What a unit run here found, made ready before the lock is taken.
  struct Trouve {
    std::string texte, premier;
    std::uint64_t compte = 0;
    std::vector<std::unique_ptr<Unite>> reste;  // of a cut unit, in tree order
  };
  static std::vector<std::unique_ptr<Unite>> en_unites(std::vector<Depart>& suite);
  void terminer(Unite& u, Trouve& trouve);
  Unite* choisir() const;
  void ajouter_prete(Unite* u);
  void relancer();
  void publier(DestinataireLocal& p);
  void publier(Unite& u, std::string&& texte);
  void compte_fini(Unite& u, std::uint64_t compte, std::string&& premier);
  void inserer_apres(Unite& u, std::vector<std::unique_ptr<Unite>>& reste);
  void choisir_le_mode();
  void etats_vus() {
    prets_vus_.store(prets_.size(), std::memory_order_relaxed);
    en_cours_vus_.store(en_cours_, std::memory_order_relaxed);
  }

  Calcul& k_;
  AutresRangs* const autres_rangs_;
  const Reglage reglage_;
  const bool petites_;
  const unsigned periode_;
  const std::size_t attente_max_;  // the budget of text waiting for its turn
  const unsigned fils_;
  const unsigned preneurs_;  // threads that take ready units, here and on other ranks
  const std::size_t n_;

  std::mutex m_;
  std::condition_variable reveil_;  // the join waits on it for its unit, the end for the threads
  std::condition_variable travail_;  // threads wait on it briefly for a unit
  Unite* tete_ = nullptr;
  std::set<Unite*, AvantDansLArbre> prets_;
  std::size_t en_cours_ = 0, taches_ = 0, octets_ = 0;
  bool compter_ = false;  // units started now count
  std::atomic<std::uint64_t> comptes_{0};  // a counting unit's share
  std::exception_ptr erreur_;
  std::vector<std::unique_ptr<Parcours>> libres_;
  std::atomic<bool> arret_{false};
  std::atomic<std::size_t> prets_vus_{0}, en_cours_vus_{0}, unites_vues_{0};
  std::atomic<bool> distants_sans_unite_{false};  // another rank had room for a unit, and none was ready
  FilsDeCalcul& fils_de_calcul_;
  std::uint64_t passes_ici_ = 0;  // run by this process in the order
  ChronologieUnites* const chronologie_;
};

}  // namespace egyptiens
