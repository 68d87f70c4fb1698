// A thread takes the earliest unit that is ready and runs it until it is
// done or cut: cut when it has written or counted its share, or when fewer
// units are ready than threads; the rest of a cut unit goes back into the
// list, right behind it, as new units, a level's range split into pieces
// when there would be too few. Lines of the unit the join waits for are
// published as they come. What waits for its turn is bounded: past a budget
// of text, no unit starts but the one the join waits for, which the join
// then runs itself.
#include "pilotes/ordonnanceur.hpp"

#include <algorithm>
#include <new>

#include <flint/flint.h>

#include "affichage/surveillance.hpp"
#include "machine/horloge.hpp"
#include "pilotes/resultat_unite.hpp"
#include "reprise/reprise.hpp"

namespace egyptiens {

namespace {

// The buffer of lines a thread keeps from one piece to the next, at most:
// 256 passes write megabytes at times (1/1 at order 8), which the budget
// counts once published but not in the buffer they leave behind.
constexpr std::size_t tampon_garde = std::size_t{1} << 18;
// A unit the join runs itself is cut this soon, so that it shows its lines,
// asks the paging question and hears Ctrl-C as the single-threaded search does.
constexpr long long jointure_ms = 10;
// How long a unit runs before it refills the reserve while no thread here
// lacks work.
constexpr long long reserve_ms = 4;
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

// A written unit's lines, each ending in '\n', as a count with its first and
// last lines.
void compter_les_lignes(const std::vector<std::string>& morceaux, UniteReprise& v) {
  v.etat = UniteReprise::Etat::comptee;
  for (const std::string& m : morceaux) {
    if (m.empty()) continue;
    if (v.compte == 0) v.premier.assign(m, 0, m.find('\n'));
    v.compte += static_cast<std::uint64_t>(std::count(m.begin(), m.end(), '\n'));
    const std::size_t fin = m.size() - 1;
    const std::size_t avant = fin == 0 ? std::string::npos : m.rfind('\n', fin - 1);
    const std::size_t debut = avant == std::string::npos ? 0 : avant + 1;
    v.dernier.assign(m, debut, fin - debut);
  }
}

}  // namespace

// Where a unit run in this process sends its expansions.
class DestinataireLocal final : public DestinataireUnite {
 public:
  DestinataireLocal(Ordonnanceur& o, Unite& u, std::size_t n, bool par_la_jointure)
      : DestinataireUnite(n, u.compter), o_(o), u_(u), par_la_jointure_(par_la_jointure), debut_ms_(horloge_ms()) {}
  Suite controle() override { return o_.controle(*this); }
  unsigned morceaux() const override { return o_.morceaux(); }
  bool patienter() override { return o_.patienter(*this); }

  Ordonnanceur& o_;
  Unite& u_;
  const bool par_la_jointure_;
  const long long debut_ms_;
  std::uint64_t passes_ = 0;
};

bool veiller(Calcul& k, const Unite& u) {
  if (!k.console.veille) return false;
  return surveiller(k, u.depart.b == 1 ? u.depart.haut : u.depart.prefixe[1]);
}

Ordonnanceur::Ordonnanceur(Calcul& k, const Moteur& moteur, FilsDeCalcul& fils_de_calcul, unsigned fils)
    : k_(k),
      autres_rangs_(moteur.autres_rangs),
      reglage_(moteur.reglage),
      petites_(moteur.petites_unites),
      periode_(petites_ ? 1 : passes_par_controle),
      attente_max_(moteur.attente_max),
      fils_(fils),
      preneurs_(fils + (autres_rangs_ ? autres_rangs_->fils() : 0)),
      n_(k.r.nn),
      fils_de_calcul_(fils_de_calcul),
      chronologie_(moteur.chronologie) {}

Ordonnanceur::~Ordonnanceur() {
  arret_ = true;
  if (autres_rangs_) autres_rangs_->fermer();
  std::unique_lock l(m_);
  travail_.notify_all();
  reveil_.wait(l, [this] { return taches_ == 0; });
  while (tete_) {
    Unite* u = tete_;
    tete_ = u->suivant;
    delete u;
  }
}

// Called by a running unit every few hundred passes.
Destinataire::Suite Ordonnanceur::controle(DestinataireLocal& p) {
  if (arret_.load(std::memory_order_relaxed)) return Destinataire::Suite::arreter;
  if (!p.resultat.texte.empty() && p.u_.tete.load(std::memory_order_acquire)) {
    std::lock_guard l(m_);
    publier(p);
  }
  if (petites_ && unites_vues_.load(std::memory_order_relaxed) < coupes_petites) return Destinataire::Suite::couper;
  if (p.resultat.part_faite(petites_, comptes_.load(std::memory_order_relaxed))) return Destinataire::Suite::couper;
  if (p.par_la_jointure_ && horloge_ms() - p.debut_ms_ >= jointure_ms) return Destinataire::Suite::couper;
  // Fewer units ready than threads: hand the rest out, once the unit has
  // done some, so that a thread that ends its unit finds the next at once.
  // While every thread here runs a unit and no other rank found the list
  // empty, only a unit that has run a while does so: otherwise every unit
  // would be cut as soon as another is taken, and on trees of cheap passes
  // the threads would queue for the lock.
  p.passes_ += periode_;
  if (p.passes_ >= passes_par_controle && prets_vus_.load(std::memory_order_relaxed) < preneurs_ &&
      (petites_ || en_cours_vus_.load(std::memory_order_relaxed) < fils_ ||
       distants_sans_unite_.load(std::memory_order_relaxed) || horloge_ms() - p.debut_ms_ >= reserve_ms))
    return Destinataire::Suite::couper;
  return Destinataire::Suite::continuer;
}

// While a unit factors at length: the threads give up when the search
// stops; the join, running a unit itself, keeps the watch meanwhile.
bool Ordonnanceur::patienter(const DestinataireLocal& p) {
  if (arret_.load(std::memory_order_relaxed)) return false;
  return !p.par_la_jointure_ || !veiller(k_, p.u_);
}

// Units a cut hands on: enough to fill the reserve again, however narrow
// the tree has become; tests' tiny units split whatever they can.
unsigned Ordonnanceur::morceaux() const {
  if (petites_) return morceaux_petits;
  const std::size_t prets = prets_vus_.load(std::memory_order_relaxed);
  return prets < preneurs_ ? static_cast<unsigned>(preneurs_ - prets) : 1;
}

// The earliest ready unit, unless the text waiting for its turn is past its
// budget.
Unite* Ordonnanceur::choisir() const {
  return prets_.empty() || octets_ > attente_max_ ? nullptr : *prets_.begin();
}

void Ordonnanceur::ajouter_prete(Unite* u) {
  prets_.insert(u);
  travail_.notify_one();
  if (autres_rangs_) autres_rangs_->signaler();
  unites_vues_.store(unites_vues_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void Ordonnanceur::relancer() {
  while (!arret_ && taches_ < fils_ && taches_ < en_cours_ + prets_.size() && choisir()) {
    try {
      fils_de_calcul_.lancer(&Ordonnanceur::tache, this);
    } catch (...) {
      if (!erreur_) erreur_ = std::current_exception();
      arret_ = true;
      return;
    }
    ++taches_;  // under the lock, so before the task can end
  }
}

// The piece published is a copy that holds its text and no more, so that
// the budget counts what it takes; the thread keeps its buffer for the next,
// unless a burst between two checks has grown it past `tampon_garde`.
void Ordonnanceur::publier(DestinataireLocal& p) {
  std::string& texte = p.resultat.texte;
  publier(p.u_, std::string(texte));
  texte.clear();
  if (texte.capacity() > tampon_garde) std::string().swap(texte);
}

void Ordonnanceur::publier(Unite& u, std::string&& texte) {
  octets_ += texte.size();
  u.morceaux.push_back(std::move(texte));
  reveil_.notify_all();
}

void Ordonnanceur::travailler() {
  std::unique_ptr<Parcours> parcours;
  std::unique_lock l(m_);
  for (;;) {
    Unite* u = arret_ ? nullptr : choisir();
    if (!u && !arret_ && en_cours_ > 0 && octets_ <= attente_max_) {
      // Running units cut themselves within a fraction of a millisecond when
      // a thread lacks work: wait for that rather than leave the thread.
      travail_.wait_for(l, std::chrono::milliseconds(2));
      u = arret_ ? nullptr : choisir();
    }
    if (!u) {
      if (chronologie_ && !arret_ && !prets_.empty()) ++chronologie_->budget_plein;
      break;
    }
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

void Ordonnanceur::executer(Unite& u, std::unique_lock<std::mutex>& l, std::unique_ptr<Parcours>& parcours,
                            bool par_la_jointure) {
  u.etat = Unite::Etat::en_cours;
  u.compter = compter_;
  prets_.erase(&u);
  ++en_cours_;
  const long long debut_us = chronologie_ ? ChronologieUnites::maintenant_us() : 0;
  etats_vus();
  if (!parcours && !libres_.empty()) {
    parcours = std::move(libres_.back());
    libres_.pop_back();
  }
  l.unlock();
  Parcours::Fin fin = Parcours::Fin::arretee;
  std::exception_ptr erreur;
  Trouve trouve;
  try {
    if (!parcours) parcours = nouveau_parcours();
    DestinataireLocal destinataire(*this, u, n_, par_la_jointure);
    std::vector<Depart> suite;
    fin = parcours->parcourir(u.depart, destinataire, suite);
    // What no other thread sees yet is made, and what the unit leaves behind
    // freed, before the lock is taken again: the threads share one malloc
    // arena, and every thread waits for the lock while its holder waits for
    // the arena.
    ResultatUnite& r = destinataire.resultat;
    if (!r.texte.empty()) trouve.texte = std::string(r.texte);  // of its size, which the budget counts
    if (u.compter) {
      r.ecrire_dernier(u.dernier);
      trouve.compte = r.compte;
      trouve.premier = std::move(r.premier);
    }
    if (fin == Parcours::Fin::coupee) trouve.reste = en_unites(suite);
  } catch (...) {
    erreur = std::current_exception();
  }
  l.lock();
  if (erreur && !erreur_) erreur_ = erreur;
  if (parcours) {
    u.passes = parcours->passes();
    passes_ici_ += u.passes;
    if (k_.console.reprise) k_.console.reprise->compter(u.passes);
  }
  try {
    if (!erreur) terminer(u, trouve);
  } catch (...) {
    if (!erreur_) erreur_ = std::current_exception();
  }
  if (erreur_) arret_ = true;
  u.etat = Unite::Etat::finie;
  --en_cours_;
  etats_vus();
  if (chronologie_)
    chronologie_->passages.push_back({.debut_us = debut_us,
                                      .fin_us = ChronologieUnites::maintenant_us(),
                                      .par_la_jointure = par_la_jointure,
                                      .coupee = fin == Parcours::Fin::coupee});
  if (u.tete.load(std::memory_order_relaxed)) reveil_.notify_all();
  relancer();
}

std::optional<Preteur::Pret> Ordonnanceur::prendre() {
  std::lock_guard l(m_);
  Unite* u = arret_ ? nullptr : choisir();
  distants_sans_unite_.store(!u && !arret_, std::memory_order_relaxed);
  if (!u) return std::nullopt;
  u->etat = Unite::Etat::en_cours;
  u->compter = compter_;
  prets_.erase(u);
  etats_vus();
  return Pret{.jeton = reinterpret_cast<std::uintptr_t>(u), .depart = &u->depart, .compter = u->compter};
}

void Ordonnanceur::rendre(std::uintptr_t jeton, Rapport&& rapport) {
  std::lock_guard l(m_);
  Unite& u = *reinterpret_cast<Unite*>(jeton);
  try {
    if (!rapport.texte.empty()) publier(u, std::move(rapport.texte));
    if (u.compter) {
      u.dernier = std::move(rapport.dernier);
      compte_fini(u, rapport.compte, std::move(rapport.premier));
    }
    if (rapport.fin == Parcours::Fin::coupee) {
      std::vector<std::unique_ptr<Unite>> reste = en_unites(rapport.suite);
      inserer_apres(u, reste);
    }
  } catch (...) {
    if (!erreur_) erreur_ = std::current_exception();
    arret_ = true;
  }
  u.etat = Unite::Etat::finie;
  etats_vus();
  reveil_.notify_all();
  relancer();
}

std::vector<std::unique_ptr<Unite>> Ordonnanceur::en_unites(std::vector<Depart>& suite) {
  std::vector<std::unique_ptr<Unite>> unites;
  unites.reserve(suite.size());
  for (Depart& d : suite) unites.push_back(std::make_unique<Unite>(std::move(d)));
  return unites;
}

// Under the lock: what the unit found goes to the join, the rest of a cut
// unit into the list right behind it.
void Ordonnanceur::terminer(Unite& u, Trouve& trouve) {
  if (!trouve.texte.empty()) publier(u, std::move(trouve.texte));
  if (u.compter) compte_fini(u, trouve.compte, std::move(trouve.premier));
  inserer_apres(u, trouve.reste);
}

void Ordonnanceur::compte_fini(Unite& u, std::uint64_t compte, std::string&& premier) {
  u.compte = compte;
  u.premier = std::move(premier);
  u.poids = poids_unite_comptee + u.premier.size() + u.dernier.size();
  octets_ += u.poids;
}

void Ordonnanceur::inserer_apres(Unite& u, std::vector<std::unique_ptr<Unite>>& reste) {
  Unite* apres = &u;
  for (std::unique_ptr<Unite>& w : reste) {
    Unite* v = w.release();
    v->suivant = apres->suivant;
    apres->suivant = v;
    apres = v;
    ajouter_prete(v);
  }
}

// Once K is known: whether units started now count, and how many
// expansions each.
void Ordonnanceur::choisir_le_mode() {
  const Entier& K = k_.d.K;
  if (!(K < -1)) return;
  const std::uint64_t plafond = ResultatUnite::plafond_des_comptes(petites_);
  const std::uint64_t parts = petites_ ? parts_petites : parts_par_fil * preneurs_;
  std::uint64_t comptes = plafond;
  const Entier pas = -K;
  if (!COEFF_IS_MPZ(*pas.get())) comptes = std::min(plafond, fmpz_get_ui(pas.get()) / parts);
  compter_ = comptes >= (petites_ ? comptes_plancher_petits : comptes_plancher);
  comptes_.store(comptes, std::memory_order_relaxed);
}

// compter_ changes only on the join's thread, which calls this.
void Ordonnanceur::revoir_le_mode() {
  if (compter_ || !(k_.d.K < -1)) return;
  std::lock_guard l(m_);
  choisir_le_mode();
}

void Ordonnanceur::commencer(std::vector<UniteReprise>&& unites) {
  Unite** fin_de_liste = &tete_;
  for (UniteReprise& v : unites) {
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
  if (chronologie_) chronologie_->fils = fils_;
  if (autres_rangs_)
    autres_rangs_->ouvrir(*this, Ordre{.d = k_.d, .n = n_, .z = k_.r.z, .reglage = reglage_, .petites_unites = petites_});
  relancer();
}

std::vector<std::string> Ordonnanceur::prendre_morceaux(Unite& u) {
  std::vector<std::string> morceaux;
  morceaux.swap(u.morceaux);
  for (const std::string& m : morceaux) octets_ -= m.size();
  relancer();
  return morceaux;
}

void Ordonnanceur::retirer_tete() {
  Unite* u = tete_;
  octets_ -= u->poids;
  tete_ = u->suivant;
  delete u;
}

// Those to run from their start, and the finished ones with what they found.
std::vector<UniteReprise> Ordonnanceur::releve() const {
  std::vector<UniteReprise> reste;
  const bool en_comptes = k_.d.K < -1;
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
    } else if (en_comptes) {
      compter_les_lignes(u->morceaux, v);
    } else {
      v.etat = UniteReprise::Etat::ecrite;
      for (const std::string& m : u->morceaux) v.lignes += m;
    }
  }
  return reste;
}

}  // namespace egyptiens
