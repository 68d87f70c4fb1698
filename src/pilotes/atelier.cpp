// Units are kept in a list in the order of the tree. A thread takes the
// earliest unit that is ready and runs it until it is done or cut: cut when
// it has written or counted its share, or when fewer units are ready than
// threads; the rest of a cut unit goes back into the list, right behind it,
// as new units, a level's range split into pieces when there would be too
// few. The join takes the lines of the first unit as they are published, so
// that they show as they are found. What waits for its turn is bounded: past a budget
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
#include <random>
#include <set>
#include <string>
#include <vector>

#include <flint/flint.h>

#include "affichage/pagination.hpp"
#include "affichage/solution.hpp"
#include "affichage/surveillance.hpp"
#include "machine/horloge.hpp"
#include "pilotes/equipe.hpp"
#include "parcours/sonde.hpp"
#include "pilotes/recolte.hpp"
#include "pilotes/renfort.hpp"
#include "reprise/estimation.hpp"
#include "reprise/reprise.hpp"
#include "reprise/terminaison.hpp"

namespace {

constexpr std::size_t octets_en_attente = std::size_t{1} << 25;
// A unit the join runs itself is cut this soon, so that it shows its lines,
// asks the paging question and hears Ctrl-C as the single-threaded search does.
constexpr long long jointure_ms = 10;
// What a finished counting unit weighs against the budget while it waits.
constexpr std::size_t poids_unite_comptee = 512;
// Tests' tiny units: a cut splits whatever it can.
constexpr unsigned morceaux_petits = 3;
// Interval mode: units count, and only the lines shown are ever written, the
// join replaying a unit up to each of them. A counting unit stops at −K over
// this many parts per thread, so that the replays stay a small share of the
// join's time; when that is below the floor, units write every line instead
// and the join picks (measured on 4 threads: counting units of 125
// expansions cost more than writing, of 250 and more less).
constexpr std::uint64_t parts_par_fil = 2;
constexpr std::uint64_t comptes_plancher = std::uint64_t{1} << 8;
constexpr std::uint64_t parts_petites = 2;
constexpr std::uint64_t comptes_plancher_petits = 2;
// The estimate of the work left is updated this often, with this many probes.
constexpr long long estimation_ms = 1000;
constexpr unsigned sondes_par_estimation = 2048;
// Lines found ahead of the join, past which a checkpoint waits: the file
// would weigh more than the work it saves (interval mode with a short step,
// where units write every line).
constexpr std::size_t lignes_en_reprise = std::size_t{1} << 20;
// After SIGTERM, how long the join waits for a point where its state can be
// written, before it leaves the file as last written.
constexpr long long sigterm_ms = 2000;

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

class Atelier;

// Where a thread's unit sends its expansions.
class PuitsUnite final : public PuitsRecolte {
 public:
  PuitsUnite(Atelier& a, Unite& u, std::size_t n, bool par_la_jointure)
      : PuitsRecolte(n, u.compter), a_(a), u_(u), par_la_jointure_(par_la_jointure), debut_ms_(horloge_ms()) {}
  Suite controle() override;
  unsigned morceaux() const override;
  bool patienter() override;

  Atelier& a_;
  Unite& u_;
  const bool par_la_jointure_;
  const long long debut_ms_;
  std::uint64_t passes_ = 0;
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

class Atelier final : public Guichet {
 public:
  Atelier(Calcul& k, const Moteur& moteur, Equipe& equipe, unsigned fils)
      : k_(k),
        renfort_(moteur.renfort),
        reglage_(moteur.reglage),
        petites_(moteur.petites_unites),
        periode_(petites_ ? 1 : passes_par_controle),
        fils_(fils),
        servants_(fils + (renfort_ ? renfort_->fils() : 0)),
        n_(k.r.nn),
        equipe_(equipe),
        reprise_(k.console.reprise) {}

  ~Atelier() {
    arret_ = true;
    if (renfort_) renfort_->fermer();
    std::unique_lock l(m_);
    travail_.notify_all();
    reveil_.wait(l, [this] { return taches_ == 0; });
    while (tete_) {
      Unite* u = tete_;
      tete_ = u->suivant;
      delete u;
    }
  }

  std::optional<std::string> joindre(SuiteOrdre suite);

  // Called by a running unit every few hundred passes.
  Puits::Suite controle(PuitsUnite& p) {
    if (arret_.load(std::memory_order_relaxed)) return Puits::Suite::arreter;
    if (!p.recolte.texte.empty() && p.u_.tete.load(std::memory_order_acquire)) {
      std::lock_guard l(m_);
      publier(p);
    }
    if (petites_ && unites_vues_.load(std::memory_order_relaxed) < coupes_petites) return Puits::Suite::couper;
    if (p.recolte.part_faite(petites_, comptes_.load(std::memory_order_relaxed))) return Puits::Suite::couper;
    if (p.par_la_jointure_ && horloge_ms() - p.debut_ms_ >= jointure_ms) return Puits::Suite::couper;
    // Fewer units ready than threads: hand the rest out, once the unit has
    // done some, so that a thread that ends its unit finds the next at once.
    p.passes_ += periode_;
    if (p.passes_ >= passes_par_controle && prets_vus_.load(std::memory_order_relaxed) < servants_)
      return Puits::Suite::couper;
    return Puits::Suite::continuer;
  }
  // While a unit factors at length: the threads give up when the search
  // stops; the join, running a unit itself, keeps the watch meanwhile.
  bool patienter(const PuitsUnite& p) {
    if (arret_.load(std::memory_order_relaxed)) return false;
    return !p.par_la_jointure_ || !veiller(p.u_);
  }
  // Units a cut hands on: enough to fill the reserve again, however narrow
  // the tree has become; tests' tiny units split whatever they can.
  unsigned morceaux() const {
    if (petites_) return morceaux_petits;
    const std::size_t prets = prets_vus_.load(std::memory_order_relaxed);
    return prets < servants_ ? static_cast<unsigned>(servants_ - prets) : 1;
  }

  std::optional<Pret> prendre() override;
  void rendre(std::uintptr_t jeton, Rapport&& rapport) override;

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
    if (renfort_) renfort_->signaler();
    unites_vues_.store(unites_vues_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  void relancer();
  void publier(PuitsUnite& p);
  void publier(Unite& u, std::string&& texte);
  void compte_fini(Unite& u, std::uint64_t compte, std::string&& premier);
  void inserer_apres(Unite& u, std::vector<Depart>& suite);
  void joindre_lignes(const std::string& lignes, std::optional<std::string>& derniere, bool& fin);
  bool veiller(const Unite& u);
  bool point_du() const;
  void faire_le_point(std::unique_lock<std::mutex>& l, const std::optional<std::string>& derniere);
  void apres_sigterm();
  std::unique_ptr<Parcours> nouveau_parcours() const {
    return std::make_unique<Parcours>(k_.d, n_, k_.r.z, reglage_, periode_);
  }
  void choisir_le_mode();
  void etats_vus() {
    prets_vus_.store(prets_.size(), std::memory_order_relaxed);
  }

  Calcul& k_;
  Renfort* const renfort_;
  const Reglage reglage_;
  const bool petites_;
  const unsigned periode_;
  const unsigned fils_;
  const unsigned servants_;  // threads that take ready units, here and on other ranks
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
  std::atomic<std::size_t> prets_vus_{0}, unites_vues_{0};
  std::unique_ptr<Parcours> rejoueur_;  // the join's own
  Equipe& equipe_;
  Reprise* const reprise_;
  std::uint64_t passes_jointes_ = 0;  // of the order, before the units of the list
  std::uint64_t passes_ici_ = 0;      // run by this process in the order
  Estimation estimation_;
  std::optional<Sonde> sonde_;
  std::mt19937_64 alea_{0x5eed};
  long long prochaine_estimation_ms_ = 0;
  long long sigterm_vu_ms_ = -1;
};

Puits::Suite PuitsUnite::controle() { return a_.controle(*this); }
unsigned PuitsUnite::morceaux() const { return a_.morceaux(); }
bool PuitsUnite::patienter() { return a_.patienter(*this); }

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

// The piece published is a copy that holds its text and no more, so that
// the budget counts what it takes; the thread keeps its buffer for the next.
void Atelier::publier(PuitsUnite& p) {
  publier(p.u_, std::string(p.recolte.texte));
  p.recolte.texte.clear();
}

void Atelier::publier(Unite& u, std::string&& texte) {
  octets_ += texte.size();
  u.morceaux.push_back(std::move(texte));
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
  if (parcours) {
    u.passes = parcours->passes();
    passes_ici_ += u.passes;
    if (reprise_) reprise_->compter(u.passes);
  }
  try {
    if (!erreur) terminer(u, *puits, fin, suite);
  } catch (...) {
    if (!erreur_) erreur_ = std::current_exception();
  }
  if (erreur_) arret_ = true;
  u.etat = Unite::Etat::finie;
  --en_cours_;
  etats_vus();
  if (u.tete.load(std::memory_order_relaxed)) reveil_.notify_all();
  relancer();
}

std::optional<Guichet::Pret> Atelier::prendre() {
  std::lock_guard l(m_);
  Unite* u = arret_ ? nullptr : choisir();
  if (!u) return std::nullopt;
  u->etat = Unite::Etat::en_cours;
  u->compter = compter_;
  prets_.erase(u);
  etats_vus();
  return Pret{reinterpret_cast<std::uintptr_t>(u), &u->depart, u->compter};
}

void Atelier::rendre(std::uintptr_t jeton, Rapport&& rapport) {
  std::lock_guard l(m_);
  Unite& u = *reinterpret_cast<Unite*>(jeton);
  try {
    if (!rapport.texte.empty()) publier(u, std::move(rapport.texte));
    if (u.compter) {
      u.dernier = std::move(rapport.dernier);
      compte_fini(u, rapport.compte, std::move(rapport.premier));
    }
    if (rapport.fin == Parcours::Fin::coupee) inserer_apres(u, rapport.suite);
  } catch (...) {
    if (!erreur_) erreur_ = std::current_exception();
    arret_ = true;
  }
  u.etat = Unite::Etat::finie;
  etats_vus();
  reveil_.notify_all();
  relancer();
}

// Under the lock: what the unit found goes to the join, the rest of a cut
// unit into the list right behind it.
void Atelier::terminer(Unite& u, PuitsUnite& p, Parcours::Fin fin, std::vector<Depart>& suite) {
  if (!p.recolte.texte.empty()) publier(p);
  if (u.compter) {
    p.recolte.ecrire_dernier(u.dernier);
    compte_fini(u, p.recolte.compte, std::move(p.recolte.premier));
  }
  if (fin == Parcours::Fin::coupee) inserer_apres(u, suite);
}

void Atelier::compte_fini(Unite& u, std::uint64_t compte, std::string&& premier) {
  u.compte = compte;
  u.premier = std::move(premier);
  u.poids = poids_unite_comptee + u.premier.size() + u.dernier.size();
  octets_ += u.poids;
}

void Atelier::inserer_apres(Unite& u, std::vector<Depart>& suite) {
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

// Under the lock, once K is known: whether units started now count, and how
// many expansions each.
void Atelier::choisir_le_mode() {
  const Entier& K = k_.d.K;
  if (!(K < -1)) return;
  const std::uint64_t plafond = Recolte::plafond_des_comptes(petites_);
  const std::uint64_t parts = petites_ ? parts_petites : parts_par_fil * servants_;
  std::uint64_t comptes = plafond;
  const Entier pas = -K;
  if (!COEFF_IS_MPZ(*pas.get())) comptes = std::min(plafond, fmpz_get_ui(pas.get()) / parts);
  compter_ = comptes >= (petites_ ? comptes_plancher_petits : comptes_plancher);
  comptes_.store(comptes, std::memory_order_relaxed);
}

std::optional<std::string> Atelier::joindre(SuiteOrdre suite) {
  std::optional<std::string> derniere = std::move(suite.derniere);
  passes_jointes_ = suite.passes;
  estimation_.commencer(horloge_ms());
  prochaine_estimation_ms_ = horloge_ms() + estimation_ms;
  std::unique_lock l(m_);
  Unite** fin_de_liste = &tete_;
  for (UniteReprise& v : suite.unites) {
    Unite* u = *fin_de_liste = new Unite(std::move(v.depart));
    if (v.etat == UniteReprise::Etat::a_faire) {
      ajouter_prete(u);
    } else {
      // Finished before the checkpoint: it waits for the join as it was.
      u->etat = Unite::Etat::finie;
      u->passes = v.passes;
      u->compter = v.etat == UniteReprise::Etat::comptee;
      if (u->compter) {
        u->compte = v.compte;
        u->premier = std::move(v.premier);
        u->dernier = std::move(v.dernier);
        u->poids = poids_unite_comptee + u->premier.size() + u->dernier.size();
        octets_ += u->poids;
      } else if (!v.lignes.empty()) {
        octets_ += v.lignes.size();
        u->morceaux.push_back(std::move(v.lignes));
      }
    }
    fin_de_liste = &u->suivant;
  }
  choisir_le_mode();
  etats_vus();
  if (renfort_) renfort_->ouvrir(*this, Ordre{k_.d, n_, k_.r.z, reglage_, petites_});
  relancer();
  bool fin = false;
  while (tete_ && !fin && !erreur_) {
    Unite* u = tete_;
    // Between units the state is whole: what was joined, and the units left.
    if (!u->entamee && point_du()) faire_le_point(l, derniere);
    if (u->entamee && reprise_ && sigterm_recu()) apres_sigterm();
    u->tete.store(true, std::memory_order_release);
    if (u->etat == Unite::Etat::prete && (taches_ == 0 || !choisir())) {
      // The budget keeps the threads from it, or none is left: run it here.
      // Otherwise a thread takes it soon, and whatever it holds, a long
      // factorisation included, keeps neither the output nor Ctrl-C waiting.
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
    if (!morceaux.empty()) u->entamee = true;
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
    if (!fin && !compter_ && k_.d.K < -1) {
      // The paging question has just turned to interval mode.
      std::lock_guard verrou(m_);
      choisir_le_mode();
    }
    l.lock();
    if (finie && !fin) {
      octets_ -= u->poids;
      passes_jointes_ += u->passes;
      tete_ = u->suivant;
      delete u;
    }
  }
  if (erreur_) std::rethrow_exception(erreur_);
  return derniere;
}

bool Atelier::point_du() const {
  if (reprise_ && reprise_->due()) return true;
  return (k_.console.veille || reprise_) && horloge_ms() >= prochaine_estimation_ms_;
}

// Under the lock, with nothing of the first unit joined yet: the units left,
// those to run from their start and the finished ones with what they found,
// for the estimate of the work left and the checkpoint.
void Atelier::faire_le_point(std::unique_lock<std::mutex>& l, const std::optional<std::string>& derniere) {
  std::vector<UniteReprise> reste;
  std::size_t lignes = 0;
  for (const Unite* u = tete_; u; u = u->suivant) {
    UniteReprise& v = reste.emplace_back();
    const Depart& d = u->depart;
    v.depart.b = d.b;
    v.depart.prefixe = d.prefixe;
    v.depart.haut = d.haut;
    v.depart.bas = d.bas;
    v.depart.p = d.p;
    v.depart.q = d.q;
    if (u->etat != Unite::Etat::finie) continue;
    v.passes = u->passes;
    if (u->compter) {
      v.etat = UniteReprise::Etat::comptee;
      v.compte = u->compte;
      v.premier = u->premier;
      v.dernier = u->dernier;
    } else {
      v.etat = UniteReprise::Etat::ecrite;
      for (const std::string& m : u->morceaux) v.lignes += m;
      lignes += v.lignes.size();
    }
  }
  const std::uint64_t ici = passes_ici_;
  l.unlock();
  const long long t = horloge_ms();
  if (t >= prochaine_estimation_ms_) {
    if (!sonde_) sonde_.emplace(k_.d, n_, k_.r.z, reglage_);
    const double fait = static_cast<double>(passes_jointes_);
    estimation_.ajouter(fait, estimer_reste(reste, *sonde_, alea_, sondes_par_estimation), ici, t);
    k_.r.part_faite = estimation_.part_faite();
    k_.r.secondes_restantes = estimation_.secondes_restantes();
    prochaine_estimation_ms_ = t + estimation_ms;
  }
  if (reprise_ && reprise_->due() && lignes <= lignes_en_reprise)
    reprise_->ecrire_dans_l_ordre(k_, std::move(reste), derniere, passes_jointes_);
  l.lock();
}

// SIGTERM while the first unit is half joined: wait a little for the next
// whole state, then leave with the file as last written.
void Atelier::apres_sigterm() {
  const long long t = horloge_ms();
  if (sigterm_vu_ms_ < 0) sigterm_vu_ms_ = t;
  if (t - sigterm_vu_ms_ >= sigterm_ms) reprise_->terminer();
}

}  // namespace

std::optional<std::string> chercher_en_parallele(Calcul& k, const Moteur& moteur, Equipe& equipe,
                                                 unsigned fils, SuiteOrdre suite) {
  Atelier atelier(k, moteur, equipe, fils);
  return atelier.joindre(std::move(suite));
}
