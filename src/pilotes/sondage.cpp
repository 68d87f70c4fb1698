// Probes by strata. A probe from the root meets the branches in proportion to
// the expected size of their subtrees, which is not that of their counts:
// under 1/1 in order 9 the probes from the root gave 8·10^11 expansions
// (13 % standard error), the branches probed apart more than 1.2·10^12. So
// the tree is cut into pieces (Sonde::decouper), each probed on its own, the
// estimate the sum of theirs and its variance the sum of their variances:
// what lies between the branches no longer counts. The cuts are found as the
// probes go: in rounds, the pieces whose probes spread the most are cut and
// their parts probed (512 each), the cut kept when the parts spread less than
// the whole; then rounds give each piece probes in proportion to its spread
// (Neyman's allocation), a quarter more probes each round, until the
// precision. Every decision is taken at the end of a round on the batches
// of the round, in their order, each probe from a seed of its own: the same
// seed and stop give the same figures on any number of threads. Beside the
// batches each thread times blocks of the walk for a fifth of its time, from
// the root: the CPU the exact count would take.
#include "pilotes/sondage.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "machine/horloge.hpp"
#include "parcours/sonde.hpp"
#include "pilotes/chronometre.hpp"
#include "pilotes/enumeration_rapide.hpp"
#include "pilotes/equipe.hpp"
#include "pilotes/graine.hpp"
#include "pilotes/sondeuse.hpp"

namespace egyptiens {

namespace {

// Probes in a batch: a fraction of a second on order 9, a millisecond on the
// small orders. A new piece gets two batches.
constexpr std::uint64_t sondes_par_lot = 256;
constexpr std::uint64_t lots_d_essai = 2;
// Before this many probes the spread is not trusted to stop on.
constexpr std::uint64_t sondes_au_moins = 4 * sondes_par_lot;
// How far the pieces are cut: at most this many pieces, this many cut a
// round, those whose spread is at least this share of the total.
constexpr std::size_t pieces_au_plus = 4096;
constexpr std::size_t coupes_par_tour = 16;
constexpr double part_pour_couper = 0.01;
// A cut is kept when the parts' spreads sum to less than this of the whole's.
constexpr double gain_de_coupe = 0.9;
// Each round of the allocation adds this share of the probes made, and at
// least this many batches.
constexpr double croissance = 0.25;
constexpr std::uint64_t lots_par_tour_au_moins = 32;
// The blocks timed: the walk sieves level n − 2 by as many values at a time,
// and a fifth of a thread's time goes to them.
constexpr std::uint64_t valeurs_par_bloc = 4096;
constexpr double part_chronometree = 0.2;

struct Piece {
  Depart unite;
  std::uint64_t id = 0;  // in the order the pieces are made: the seeds
  Somme compte = {};
  double ecart_des_essais = 0;  // the spread of one probe while the cuts were found
  std::uint64_t lots = 0;  // batches given, done or in the round
  bool divisible = true;
  std::size_t parent = 0;  // while on trial: the piece it was cut from, in essais_
};

struct Travail {
  std::size_t piece;
  std::uint64_t lot;
};

class Sondeur {
 public:
  Sondeur(const Donnees& d, std::size_t n, unsigned z, const Moteur& moteur, const Objectif& objectif)
      : d_(d), n_(n), z_(z), reglage_(moteur.reglage), objectif_(objectif), racine_(ordre_entier(d, n)),
        coupeur_(d, n, z, moteur.reglage) {}

  Sondage sonder(unsigned fils, Veille* veille);

 private:
  // One batch of a piece, then blocks timed for a fifth of its time.
  void travailler(Sondeuse& s, std::size_t i);
  void chronometrer(Sondeuse& s, double budget);
  // On the calling thread, between rounds.
  void donner(std::size_t piece, std::uint64_t lots);
  void cumuler();
  void juger();
  bool atteint() const;
  bool couper();
  void recommencer();
  void repartir();

  const Donnees& d_;
  const std::size_t n_;
  const unsigned z_;
  const Reglage reglage_;
  const Objectif objectif_;
  const Depart racine_;
  Sonde coupeur_;  // the calling thread's, for the cuts

  std::vector<Piece> pieces_, essais_;  // essais_: the pieces cut, while their parts are on trial
  std::uint64_t prochain_id_ = 0;
  bool affiner_ = true;
  std::vector<Travail> travaux_;  // the round's batches
  std::vector<Somme> resultats_;  // theirs, in their order
  std::mutex m_;                  // for secondes_
  Somme secondes_;
  std::atomic<std::uint64_t> prochaine_chronometree_{0};
};

void Sondeur::travailler(Sondeuse& s, std::size_t i) {
  const Travail& t = travaux_[i];
  const Piece& p = pieces_[t.piece];
  const double debut = secondes_du_fil();
  Somme r;
  for (std::uint64_t j = 0; j < sondes_par_lot && !s.compte.arrete(); ++j) {
    s.alea.seed(graine_de(objectif_.graine, p.id, t.lot, j));
    r.ajouter(s.sonde.developpements(p.unite, s.alea, s.compte));
  }
  if (s.compte.arrete()) return;  // the round is stopped: its figures count for nothing
  resultats_[i] = r;
  chronometrer(s, part_chronometree * (secondes_du_fil() - debut));
}

void Sondeur::chronometrer(Sondeuse& s, double budget) {
  Somme chronos;
  for (double passe = 0; passe < budget;) {
    s.alea_chrono.seed(graine_de(~objectif_.graine, prochaine_chronometree_.fetch_add(1, std::memory_order_relaxed)));
    const double avant = secondes_du_fil();
    const double estime = egyptiens::chronometrer(s.sonde, s.compte, racine_, s.alea_chrono, valeurs_par_bloc);
    if (s.compte.arrete()) break;
    chronos.ajouter(estime);
    passe += secondes_du_fil() - avant;
  }
  std::lock_guard l(m_);
  secondes_.ajouter(chronos);
}

void Sondeur::donner(std::size_t piece, std::uint64_t lots) {
  Piece& p = pieces_[piece];
  for (std::uint64_t k = 0; k < lots; ++k) travaux_.push_back({piece, p.lots++});
}

void Sondeur::cumuler() {
  for (std::size_t i = 0; i < travaux_.size(); ++i) pieces_[travaux_[i].piece].compte.ajouter(resultats_[i]);
}

bool Sondeur::atteint() const {
  double sondes = 0, estimation = 0, variance = 0;
  for (const Piece& p : pieces_) {
    sondes += p.compte.n;
    estimation += p.compte.moyenne();
    variance += p.compte.erreur() * p.compte.erreur();
  }
  if (objectif_.sondes != 0 && sondes >= static_cast<double>(objectif_.sondes)) return true;
  return objectif_.precision > 0 && sondes >= sondes_au_moins &&
         std::sqrt(variance) <= objectif_.precision * estimation;
}

// The cuts tried in the round: kept when the parts spread less than the
// whole, else the whole comes back, not to be cut again.
void Sondeur::juger() {
  // A piece's parts follow it in pieces_, each knowing it by its place in essais_.
  std::vector<double> ecart_des_parts(essais_.size(), 0);
  for (const Piece& p : pieces_)
    if (p.parent != 0) ecart_des_parts[p.parent - 1] += p.compte.ecart();
  std::vector<Piece> gardees;
  for (std::size_t i = 0; i < pieces_.size();) {
    const std::size_t parent = pieces_[i].parent;
    if (parent == 0) {
      gardees.push_back(std::move(pieces_[i++]));
      continue;
    }
    std::size_t fin = i;
    while (fin < pieces_.size() && pieces_[fin].parent == parent) ++fin;
    if (ecart_des_parts[parent - 1] < gain_de_coupe * essais_[parent - 1].compte.ecart()) {
      for (; i < fin; ++i) {
        pieces_[i].parent = 0;
        gardees.push_back(std::move(pieces_[i]));
      }
    } else {
      essais_[parent - 1].divisible = false;
      gardees.push_back(std::move(essais_[parent - 1]));
      i = fin;
    }
  }
  pieces_ = std::move(gardees);
  essais_.clear();
}

// The pieces that spread the most are cut, their parts posted for a trial.
// False when nothing more is worth cutting.
bool Sondeur::couper() {
  double total = 0;
  for (const Piece& p : pieces_) total += p.compte.ecart();
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    Piece& p = pieces_[i];
    // Level n − 2 is drawn by strata of its own, level n − 1 counted.
    if (p.unite.b + 2 >= n_) p.divisible = false;
    if (p.divisible && p.compte.ecart() > part_pour_couper * total) candidates.push_back(i);
  }
  std::stable_sort(candidates.begin(), candidates.end(), [&](std::size_t a, std::size_t b) {
    return pieces_[a].compte.ecart() > pieces_[b].compte.ecart();
  });
  if (candidates.size() > coupes_par_tour) candidates.resize(coupes_par_tour);
  std::sort(candidates.begin(), candidates.end());
  if (candidates.empty() || pieces_.size() >= pieces_au_plus) return false;

  std::vector<Piece> nouvelles;
  std::vector<Depart> parts;
  std::size_t c = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    if (c >= candidates.size() || candidates[c] != i) {
      nouvelles.push_back(std::move(pieces_[i]));
      continue;
    }
    ++c;
    parts.clear();
    // No part at all: the value's level below is empty, the piece counts 0.
    coupeur_.decouper(pieces_[i].unite, parts);
    essais_.push_back(std::move(pieces_[i]));
    for (Depart& u : parts) {
      Piece& p = nouvelles.emplace_back();
      p.unite = std::move(u);
      p.id = ++prochain_id_;
      p.parent = essais_.size();
    }
  }
  pieces_ = std::move(nouvelles);
  for (std::size_t i = 0; i < pieces_.size(); ++i)
    if (pieces_[i].parent != 0) donner(i, lots_d_essai);
  return !essais_.empty();
}

// The pieces found, their probes dropped: they decided the cuts, and a cut
// kept because its parts happened to spread little is one whose parts
// happened to miss a rare large value. The count is estimated afresh, each
// piece given probes in proportion to the spread found, one batch at least.
void Sondeur::recommencer() {
  double sondes = 0, total = 0;
  for (Piece& p : pieces_) {
    sondes += p.compte.n;
    p.ecart_des_essais = p.compte.ecart();
    total += p.ecart_des_essais;
    p.compte = Somme();
  }
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const double voulues = total > 0 ? sondes * pieces_[i].ecart_des_essais / total : 0;
    donner(i, std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(voulues / sondes_par_lot))));
  }
}

// Neyman: each piece's share of the probes made after this round follows the
// spread of one of its probes.
void Sondeur::repartir() {
  double sondes = 0, total = 0;
  for (const Piece& p : pieces_) {
    sondes += p.compte.n;
    total += p.compte.ecart();
  }
  if (total == 0) return;
  const double apres = sondes + std::max(croissance * sondes, static_cast<double>(lots_par_tour_au_moins * sondes_par_lot));
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const double voulues = apres * pieces_[i].compte.ecart() / total;
    const double lots = std::ceil((voulues - pieces_[i].compte.n) / sondes_par_lot);
    if (lots > 0) donner(i, static_cast<std::uint64_t>(lots));
  }
}

Sondage Sondeur::sonder(unsigned fils, Veille* veille) {
  const long long debut_ms = horloge_ms();
  Sondage r;
  Equipe<Sondeuse> equipe(fils, [&](const std::atomic<bool>& arret) {
    return std::make_unique<Sondeuse>(d_, n_, z_, reglage_, arret);
  });
  r.fils = equipe.fils();
  bool interrompu = false;
  // The status line shows the last round's figures while the next runs.
  const Entier rien, ordre(static_cast<slong>(n_));
  const auto arreter = [&] {
    if (veille) {
      Avancement a{rien, ordre, rien, rien, rien};
      a.sondage = true;
      a.sondes = r.sondes;
      a.estimation = r.developpements;
      a.erreur = r.erreur;
      veille->avancement(a);
    }
    interrompu = interrompu || (veille && veille->interrompue());
    return interrompu || (objectif_.secondes > 0 && static_cast<double>(horloge_ms() - debut_ms) >= 1000 * objectif_.secondes);
  };
  pieces_.push_back({racine_});
  donner(0, lots_d_essai);
  // The figures are those of the last round done, with no cut on trial: a
  // round stopped midway counts for nothing.
  for (;;) {
    resultats_.assign(travaux_.size(), Somme());
    if (!equipe.tour(travaux_.size(), [this](Sondeuse& s, std::size_t i) { travailler(s, i); }, arreter)) break;
    cumuler();
    juger();
    double estimation = 0, variance = 0, sondes = 0;
    for (const Piece& p : pieces_) {
      estimation += p.compte.moyenne();
      variance += p.compte.erreur() * p.compte.erreur();
      sondes += p.compte.n;
    }
    r.developpements = estimation;
    r.erreur = std::sqrt(variance);
    r.sondes = static_cast<std::uint64_t>(sondes);
    r.pieces = pieces_.size();
    if (!affiner_ && atteint()) break;
    travaux_.clear();
    if (affiner_) {
      affiner_ = couper();
      if (!affiner_) recommencer();
    } else {
      repartir();
    }
    if (travaux_.empty()) break;  // every piece exact
  }
  r.interrompu = interrompu;
  r.secondes = secondes_.moyenne();
  r.erreur_secondes = secondes_.erreur();
  r.sondes_chronometrees = static_cast<std::uint64_t>(secondes_.n);
  r.duree = static_cast<double>(horloge_ms() - debut_ms) / 1000;
  return r;
}

}  // namespace

Sondage sonder(const Donnees& d, std::size_t n, unsigned z, const Moteur& moteur, const Objectif& objectif,
               Veille* veille) {
  Sondeur sondeur(d, n, z, moteur, objectif);
  return sondeur.sonder(fils_de_la_recherche(moteur), veille);
}

}  // namespace egyptiens
