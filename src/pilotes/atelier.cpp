// Units are kept in a list in the order of the tree. A thread takes the
// earliest unit that is ready and runs it until it is done or cut: cut when
// it has written or counted its share, or when threads lack work; the rest of
// a cut unit goes back into the list, right behind it, as new units. The
// join takes the lines of the first unit as they are published, so that they
// show as they are found. What waits for its turn is bounded: past a budget
// of text, no unit starts but the one the join waits for, which the join
// then runs itself.
#include "pilotes/atelier.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <flint/flint.h>

#include "affichage/pagination.hpp"
#include "affichage/solution.hpp"
#include "affichage/surveillance.hpp"
#include "machine/horloge.hpp"
#include "pilotes/equipe.hpp"

namespace {

constexpr std::size_t octets_par_unite = std::size_t{1} << 17;
constexpr std::size_t octets_en_attente = std::size_t{1} << 25;
constexpr std::uint64_t comptes_par_unite = std::uint64_t{1} << 16;
// A unit the join runs itself is cut this soon, so that it shows its lines,
// asks the paging question and hears Ctrl-C as the single-threaded search does.
constexpr long long jointure_ms = 10;
// What a finished counting unit weighs against the budget while it waits.
constexpr std::size_t poids_unite_comptee = 512;
// Tests' tiny units: every pass is cut for the first units of a search, then
// a unit writes a line or counts a few expansions at most.
constexpr std::size_t coupes_petites = 500;
constexpr std::size_t octets_petits = 64;
constexpr std::uint64_t comptes_petits = 4;
// Interval mode with −K at least this: units count, and only the lines shown
// are ever written. Below it, the lines shown are frequent enough that units
// write them all and the join picks.
constexpr slong intervalle_compte = slong{1} << 20;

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

class Atelier;

// Where a thread's unit sends its expansions.
class PuitsUnite final : public Puits {
 public:
  PuitsUnite(Atelier& a, Unite& u, std::size_t n, bool par_la_jointure)
      : a_(a), u_(u), n_(n), par_la_jointure_(par_la_jointure), debut_ms_(horloge_ms()) {
    if (u.compter) dernier_.resize(n + 1);
  }
  bool recevoir(const std::vector<Entier>& x, bool prefixe_neuf) override {
    ++compte_;
    if (u_.compter) {
      if (compte_ == 1) ecrire_denominateurs(premier_, n_, x);
      copier_developpement(x, prefixe_neuf || compte_ == 1, dernier_);
    } else {
      const std::size_t avant = texte_.size();
      ecrire_denominateurs(texte_, n_, x);
      texte_ += '\n';
      ecrits_ += texte_.size() - avant;
    }
    return true;
  }
  std::uint64_t en_bloc() override { return u_.compter ? ~std::uint64_t{0} : 0; }
  bool recevoir_compte(std::uint64_t nombre, const std::vector<Entier>& x, bool prefixe_neuf, const Entier& a_fin,
                       const Entier& b_fin) override {
    if (compte_ == 0) ecrire_denominateurs(premier_, n_, x);
    copier_dernier(x, prefixe_neuf || compte_ == 0, a_fin, b_fin, dernier_);
    compte_ += nombre;
    return true;
  }
  Suite controle() override;
  bool continuer() override;

  Atelier& a_;
  Unite& u_;
  const std::size_t n_;
  const bool par_la_jointure_;
  const long long debut_ms_;
  std::uint64_t compte_ = 0, passes_ = 0;
  std::size_t ecrits_ = 0;  // bytes of lines written, published or not
  std::string texte_, premier_;
  std::vector<Entier> dernier_;
};

// Replays a counting unit for the expansions of the given ranks.
class PuitsExtraction final : public Puits {
 public:
  PuitsExtraction(const std::vector<std::uint64_t>& rangs, std::vector<std::string>& textes, std::size_t n)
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

class Atelier {
 public:
  Atelier(Calcul& k, const Moteur& moteur, Equipe& equipe, unsigned fils)
      : k_(k),
        reglage_(moteur.reglage),
        petites_(moteur.petites_unites),
        periode_(petites_ ? 1 : passes_par_controle),
        fils_(fils),
        n_(k.r.nn),
        equipe_(equipe) {}

  ~Atelier() {
    std::unique_lock l(m_);
    arret_ = true;
    travail_.notify_all();
    reveil_.wait(l, [this] { return taches_ == 0; });
    while (tete_) {
      Unite* u = tete_;
      tete_ = u->suivant;
      delete u;
    }
  }

  std::optional<std::string> joindre(std::vector<Depart> unites);

  // Called by a running unit every few hundred passes.
  Puits::Suite controle(PuitsUnite& p) {
    if (arret_.load(std::memory_order_relaxed)) return Puits::Suite::arreter;
    if (!p.texte_.empty() && p.u_.tete.load(std::memory_order_acquire)) {
      std::lock_guard l(m_);
      publier(p);
    }
    if (petites_ && unites_vues_.load(std::memory_order_relaxed) < coupes_petites) return Puits::Suite::couper;
    if (p.u_.compter ? p.compte_ >= (petites_ ? comptes_petits : comptes_par_unite)
                     : p.ecrits_ >= (petites_ ? octets_petits : octets_par_unite))
      return Puits::Suite::couper;
    if (p.par_la_jointure_ && horloge_ms() - p.debut_ms_ >= jointure_ms) return Puits::Suite::couper;
    // Threads without work: hand the rest out, once the unit has done some.
    p.passes_ += periode_;
    if (p.passes_ >= passes_par_controle && prets_vus_.load(std::memory_order_relaxed) == 0 &&
        en_cours_vus_.load(std::memory_order_relaxed) < fils_)
      return Puits::Suite::couper;
    return Puits::Suite::continuer;
  }
  bool arrete() const { return arret_.load(std::memory_order_relaxed); }

 private:
  static void tache(void* atelier) { static_cast<Atelier*>(atelier)->travailler(); }
  void travailler();
  void executer(Unite& u, std::unique_lock<std::mutex>& l, std::unique_ptr<Parcours>& parcours,
                bool par_la_jointure = false);
  void terminer(Unite& u, PuitsUnite& p, Parcours::Fin fin, std::vector<Depart>& suite);
  Unite* choisir();
  void ajouter_prete(Unite* u) {
    prets_.insert(u);
    travail_.notify_one();
    unites_vues_.store(unites_vues_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  void relancer();
  void publier(PuitsUnite& p);
  void joindre_lignes(const std::string& lignes, std::optional<std::string>& derniere, bool& fin);
  bool veiller(const Unite& u);
  std::unique_ptr<Parcours> nouveau_parcours() const {
    return std::make_unique<Parcours>(k_.d, n_, k_.r.z, reglage_, periode_);
  }
  void etats_vus() {
    prets_vus_.store(prets_.size(), std::memory_order_relaxed);
    en_cours_vus_.store(en_cours_ - jointure_, std::memory_order_relaxed);
  }

  Calcul& k_;
  const Reglage reglage_;
  const bool petites_;
  const unsigned periode_;
  const unsigned fils_;
  const std::size_t n_;

  std::mutex m_;
  std::condition_variable reveil_;  // the join waits on it for its unit, the end for the threads
  std::condition_variable travail_;  // threads wait on it briefly for a unit
  Unite* tete_ = nullptr;
  std::set<Unite*, AvantDansLArbre> prets_;
  std::size_t en_cours_ = 0, taches_ = 0, octets_ = 0;
  std::size_t jointure_ = 0;  // 1 while the join runs a unit itself
  bool compter_ = false;  // units started now count
  std::exception_ptr erreur_;
  std::vector<std::unique_ptr<Parcours>> libres_;
  std::atomic<bool> arret_{false};
  std::atomic<std::size_t> prets_vus_{0}, en_cours_vus_{0}, unites_vues_{0};
  std::unique_ptr<Parcours> rejoueur_;  // the join's own
  Equipe& equipe_;
};

Puits::Suite PuitsUnite::controle() { return a_.controle(*this); }
bool PuitsUnite::continuer() { return !a_.arrete(); }

// The earliest ready unit, unless the text waiting for its turn is past its
// budget.
Unite* Atelier::choisir() {
  return prets_.empty() || octets_ > octets_en_attente ? nullptr : *prets_.begin();
}

void Atelier::relancer() {
  while (!arret_ && taches_ < fils_ && taches_ < en_cours_ + prets_.size() && choisir()) {
    try {
      equipe_.lancer(&Atelier::tache, this);
    } catch (...) {
      if (!erreur_) erreur_ = std::current_exception();
      arret_ = true;
      return;
    }
    ++taches_;  // under the lock, so before the task can end
  }
}

void Atelier::publier(PuitsUnite& p) {
  octets_ += p.texte_.size();
  p.u_.morceaux.push_back(std::move(p.texte_));
  p.texte_ = std::string();
  p.texte_.reserve(1024);
  reveil_.notify_all();
}

void Atelier::travailler() {
  std::unique_ptr<Parcours> parcours;
  std::unique_lock l(m_);
  for (;;) {
    Unite* u = arret_ ? nullptr : choisir();
    if (!u && !arret_ && en_cours_ > 0 && octets_ <= octets_en_attente) {
      // Running units cut themselves within a fraction of a millisecond when
      // a thread lacks work: wait for that rather than leave the thread.
      travail_.wait_for(l, std::chrono::milliseconds(2));
      u = arret_ ? nullptr : choisir();
    }
    if (!u) break;
    executer(*u, l, parcours);
  }
  try {
    if (parcours) libres_.push_back(std::move(parcours));
  } catch (const std::bad_alloc&) {
    parcours.reset();
  }
  // FLINT keeps caches per thread, which a thread of oneTBB would otherwise
  // carry to its end, or lose there.
  l.unlock();
  flint_cleanup();
  l.lock();
  --taches_;
  reveil_.notify_all();
}

// Runs a ready unit; called and returns with the lock held.
void Atelier::executer(Unite& u, std::unique_lock<std::mutex>& l, std::unique_ptr<Parcours>& parcours,
                       bool par_la_jointure) {
  u.etat = Unite::Etat::en_cours;
  u.compter = compter_;
  prets_.erase(&u);
  ++en_cours_;
  if (par_la_jointure) jointure_ = 1;
  etats_vus();
  if (!parcours && !libres_.empty()) {
    parcours = std::move(libres_.back());
    libres_.pop_back();
  }
  l.unlock();
  std::vector<Depart> suite;
  Parcours::Fin fin = Parcours::Fin::arretee;
  std::exception_ptr erreur;
  std::optional<PuitsUnite> puits;
  try {
    if (!parcours) parcours = nouveau_parcours();
    puits.emplace(*this, u, n_, par_la_jointure);
    fin = parcours->parcourir(u.depart, *puits, suite);
  } catch (...) {
    erreur = std::current_exception();
  }
  l.lock();
  if (erreur && !erreur_) erreur_ = erreur;
  try {
    if (!erreur) terminer(u, *puits, fin, suite);
  } catch (...) {
    if (!erreur_) erreur_ = std::current_exception();
  }
  if (erreur_) arret_ = true;
  u.etat = Unite::Etat::finie;
  --en_cours_;
  jointure_ = 0;
  etats_vus();
  if (u.tete.load(std::memory_order_relaxed)) reveil_.notify_all();
  relancer();
}

// Under the lock: what the unit found goes to the join, the rest of a cut
// unit into the list right behind it.
void Atelier::terminer(Unite& u, PuitsUnite& p, Parcours::Fin fin, std::vector<Depart>& suite) {
  if (!p.texte_.empty()) publier(p);
  if (u.compter) {
    u.compte = p.compte_;
    u.premier = std::move(p.premier_);
    if (p.compte_ > 0) ecrire_denominateurs(u.dernier, n_, p.dernier_);
    u.poids = poids_unite_comptee + u.premier.size() + u.dernier.size();
    octets_ += u.poids;
  }
  if (fin != Parcours::Fin::coupee) return;
  Unite* apres = &u;
  for (Depart& d : suite) {
    Unite* v = new Unite(std::move(d));
    v->suivant = apres->suivant;
    apres->suivant = v;
    apres = v;
    ajouter_prete(v);
  }
}

// The lines of one published piece, each handed to the paging in turn.
void Atelier::joindre_lignes(const std::string& lignes, std::optional<std::string>& derniere, bool& fin) {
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

// Progress and Ctrl-C, between pieces and while the join waits. True when the
// user has stopped the calculation.
bool Atelier::veiller(const Unite& u) {
  if (!k_.console.veille) return false;
  return surveiller(k_, u.depart.b == 1 ? u.depart.haut : u.depart.prefixe[1]);
}

std::optional<std::string> Atelier::joindre(std::vector<Depart> unites) {
  const Entier& K = k_.d.K;
  const Entier seuil = -static_cast<slong>(intervalle_compte);
  auto compte_seul = [&] { return K < -1 && (petites_ || K <= seuil); };
  std::optional<std::string> derniere;
  std::unique_lock l(m_);
  Unite** fin_de_liste = &tete_;
  for (Depart& d : unites) {
    *fin_de_liste = new Unite(std::move(d));
    ajouter_prete(*fin_de_liste);
    fin_de_liste = &(*fin_de_liste)->suivant;
  }
  compter_ = compte_seul();
  etats_vus();
  relancer();
  bool fin = false;
  while (tete_ && !fin && !erreur_) {
    Unite* u = tete_;
    u->tete.store(true, std::memory_order_release);
    if (u->etat == Unite::Etat::prete) {
      // No thread has taken it (the budget, or no thread free): run it here.
      executer(*u, l, rejoueur_, true);
      continue;
    }
    if (u->morceaux.empty() && u->etat != Unite::Etat::finie) {
      reveil_.wait_for(l, std::chrono::milliseconds(20));
      l.unlock();
      fin = veiller(*u);
      l.lock();
      continue;
    }
    std::vector<std::string> morceaux;
    morceaux.swap(u->morceaux);
    const bool finie = u->etat == Unite::Etat::finie;
    for (const std::string& m : morceaux) octets_ -= m.size();
    relancer();
    l.unlock();
    for (const std::string& m : morceaux) {
      joindre_lignes(m, derniere, fin);
      if (fin) break;
    }
    if (!fin && finie && u->compter && u->compte > 0) {
      voir_bloc(k_, u->compte, DenominateursTexte(u->premier), DenominateursTexte(u->dernier),
                [&](const std::vector<std::uint64_t>& rangs, std::vector<std::string>& textes) {
                  if (!rejoueur_) rejoueur_ = nouveau_parcours();
                  PuitsExtraction extraction(rangs, textes, n_);
                  std::vector<Depart> rien;
                  rejoueur_->parcourir(u->depart, extraction, rien);
                });
      derniere = u->dernier;
    }
    if (!fin) fin = veiller(*u);
    if (!fin && !compter_ && compte_seul()) {
      // The paging question has just turned to interval mode.
      std::lock_guard verrou(m_);
      compter_ = true;
    }
    l.lock();
    if (finie && !fin) {
      octets_ -= u->poids;
      tete_ = u->suivant;
      delete u;
    }
  }
  if (erreur_) std::rethrow_exception(erreur_);
  return derniere;
}

}  // namespace

std::optional<std::string> chercher_en_parallele(Calcul& k, const Moteur& moteur, Equipe& equipe,
                                                 unsigned fils, std::vector<Depart> unites) {
  Atelier atelier(k, moteur, equipe, fils);
  return atelier.joindre(std::move(unites));
}
