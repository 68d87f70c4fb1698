// The rank's main thread alone talks to rank 0; the units run on oneTBB's
// threads, which leave their reports in a box the main thread empties. A unit
// runs for a slice of time at most, or its share of lines or counts, then is
// cut and its rest goes back to rank 0, to whichever rank or thread is free:
// so units shrink as the work left shrinks and no rank keeps a long range.
#include "pilotes/rangs/ouvrier.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <flint/flint.h>

#include "machine/horloge.hpp"
#include "pilotes/fils_de_calcul.hpp"
#include "pilotes/rangs/message.hpp"
#include "pilotes/rangs/reseau.hpp"
#include "pilotes/resultat_unite.hpp"

namespace egyptiens {

namespace {

constexpr long long tranche_ms = 20;

struct UniteRecue {
  std::uint64_t jeton = 0;
  bool compter = false;
  Depart depart;
};

class Ouvrier;

class DestinataireRang final : public DestinataireUnite {
 public:
  DestinataireRang(const Ouvrier& o, std::size_t n, bool compter, bool petites)
      : DestinataireUnite(n, compter), o_(o), petites_(petites), debut_ms_(horloge_ms()) {}
  Suite controle() override;
  unsigned morceaux() const override;

 private:
  const Ouvrier& o_;
  const bool petites_;
  const long long debut_ms_;
};

class Ouvrier {
 public:
  explicit Ouvrier(unsigned fils) : fils_(fils), fils_de_calcul_(fils, true) {}

  int servir();
  bool arrete() const { return arret_.load(std::memory_order_relaxed); }
  unsigned fils() const { return fils_; }
  std::size_t recues() const { return recues_.load(std::memory_order_relaxed); }

 private:
  static void tache(void* o) { static_cast<Ouvrier*>(o)->travailler(); }
  void travailler();
  std::string executer(UniteRecue& u, std::unique_ptr<Parcours>& parcours);
  void recevoir_unite(LectureMessage& l);
  void tout_lacher();

  const unsigned fils_;
  FilsDeCalcul fils_de_calcul_;
  std::optional<OrdreRecu> ordre_;  // the order whose units come, which they read

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<UniteRecue> file_;
  std::vector<std::string> rapports_;  // encoded, for rank 0
  std::vector<std::unique_ptr<Parcours>> libres_;
  unsigned taches_ = 0;
  std::atomic<bool> arret_{false};
  std::atomic<std::size_t> recues_{0};
};

Destinataire::Suite DestinataireRang::controle() {
  if (o_.arrete()) return Suite::arreter;
  if (petites_ && o_.recues() < coupes_petites) return Suite::couper;
  if (resultat.part_faite(petites_) || horloge_ms() - debut_ms_ >= tranche_ms) return Suite::couper;
  return Suite::continuer;
}

// The rest of a cut unit goes back to be shared: split for this rank's threads at least.
unsigned DestinataireRang::morceaux() const { return o_.fils(); }

void Ouvrier::travailler() {
  std::unique_lock l(m_);
  while (!arret_ && !file_.empty()) {
    std::unique_ptr<Parcours> parcours;
    if (!libres_.empty()) {
      parcours = std::move(libres_.back());
      libres_.pop_back();
    }
    while (!arret_ && !file_.empty()) {
      UniteRecue u = std::move(file_.front());
      file_.pop_front();
      l.unlock();
      std::string rapport = executer(u, parcours);
      l.lock();
      if (!arret_) rapports_.push_back(std::move(rapport));
      cv_.notify_all();
    }
    if (parcours) libres_.push_back(std::move(parcours));
    // FLINT's caches of this thread, as in the process's own search. A unit
    // that came meanwhile found this task still counted: it is run here.
    l.unlock();
    flint_cleanup();
    l.lock();
  }
  --taches_;
  cv_.notify_all();
}

std::string Ouvrier::executer(UniteRecue& u, std::unique_ptr<Parcours>& parcours) {
  const OrdreRecu& o = *ordre_;
  const unsigned periode = o.petites_unites ? 1 : passes_par_controle;
  try {
    if (!parcours) parcours = std::make_unique<Parcours>(o.d, o.n, o.z, o.reglage, periode);
    DestinataireRang destinataire(*this, o.n, u.compter, o.petites_unites);
    Rapport r;
    r.fin = parcours->parcourir(u.depart, destinataire, r.suite);
    r.texte = std::move(destinataire.resultat.texte);
    r.compte = destinataire.resultat.compte;
    r.premier = std::move(destinataire.resultat.premier);
    destinataire.resultat.ecrire_dernier(r.dernier);
    EcritureMessage e(Genre::rapport);
    e.nombre(u.jeton);
    ecrire_rapport(e, r);
    return e.octets();
  } catch (const std::bad_alloc&) {
    panne("mémoire épuisée sur un rang de calcul");
  }
}

void Ouvrier::recevoir_unite(LectureMessage& l) {
  if (!ordre_) throw MessageIllisible();
  UniteRecue u;
  u.jeton = l.nombre();
  u.compter = l.octet() != 0;
  lire_depart(l, u.depart);
  if (u.depart.b >= ordre_->n) throw MessageIllisible();
  std::lock_guard verrou(m_);
  file_.push_back(std::move(u));
  recues_.store(recues_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (taches_ < fils_ && taches_ < file_.size()) {
    fils_de_calcul_.lancer(&Ouvrier::tache, this);
    ++taches_;
  }
}

// Every unit of the order stopped and dropped, with what they found.
void Ouvrier::tout_lacher() {
  std::unique_lock l(m_);
  arret_ = true;
  cv_.wait(l, [this] { return taches_ == 0; });
  file_.clear();
  rapports_.clear();
  libres_.clear();
  ordre_.reset();
  recues_ = 0;
  arret_ = false;
}

int Ouvrier::servir() {
  std::string message;
  std::vector<std::string> a_envoyer;
  // The sends do not wait: a rank 0 that stops taking them is seen by its
  // silence, not by a send that blocks.
  Envois envois;
  const long long silence_max = silence_max_ms();
  long long envoi_ms = horloge_ms(), recu_ms = envoi_ms;
  for (;;) {
    {
      std::unique_lock l(m_);
      const bool actif = taches_ > 0;
      if (rapports_.empty())
        cv_.wait_for(l, actif ? std::chrono::microseconds(500) : std::chrono::microseconds(2000));
      a_envoyer.swap(rapports_);
    }
    const long long t = horloge_ms();
    if (a_envoyer.empty() && t - envoi_ms >= presence_ms) a_envoyer.push_back(EcritureMessage(Genre::presence).octets());
    if (!a_envoyer.empty()) envoi_ms = t;
    for (std::string& r : a_envoyer) envois.envoyer(0, std::move(r));
    a_envoyer.clear();
    envois.avancer();
    int de = 0;
    bool recu = false;
    while (recevoir(0, message, de)) {
      recu = true;
      LectureMessage l(message.data(), message.size());
      try {
        switch (static_cast<Genre>(l.octet())) {
          case Genre::ordre:
            if (ordre_) throw MessageIllisible();
            ordre_ = lire_ordre(l);
            break;
          case Genre::unite:
            recevoir_unite(l);
            break;
          case Genre::arret:
            tout_lacher();
            envois.envoyer(0, EcritureMessage(Genre::acquit).octets());
            break;
          case Genre::fin:
            tout_lacher();
            envois.envoyer(0, EcritureMessage(Genre::acquit).octets());
            envois.finir();
            return 0;
          case Genre::presence:
            break;
          default:
            throw MessageIllisible();
        }
      } catch (const MessageIllisible&) {
        panne("message illisible du rang 0");
      }
    }
    if (recu)
      recu_ms = horloge_ms();
    else if (horloge_ms() - recu_ms >= silence_max)
      silence(0, horloge_ms() - recu_ms);
  }
}

}  // namespace

int servir_le_rang_0(unsigned fils) {
  Ouvrier o(fils);
  return o.servir();
}

}  // namespace egyptiens
