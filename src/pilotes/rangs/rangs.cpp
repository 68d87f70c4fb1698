// Rank 0's thread `distributeur` alone makes MPI calls once the dialogue runs: it
// hands each rank a few units per thread it has, takes their reports back
// into the join's list, and at the end of an order has every rank drop its
// units and acknowledge, so that no message of one order meets the next.
#include "pilotes/rangs/rangs.hpp"

#include <mpi.h>

#include <chrono>
#include <cstdlib>

#include "machine/horloge.hpp"
#include "machine/processeurs.hpp"
#include "pilotes/rangs/message.hpp"
#include "pilotes/rangs/ouvrier.hpp"
#include "pilotes/rangs/reseau.hpp"

namespace egyptiens {

namespace {

Rangs* instance = nullptr;

// Units a rank holds per thread of its own, so that a thread whose unit
// ends finds the next at once rather than a round trip through both ranks'
// polls later: with one unit to spare per rank, the threads of the other
// ranks waited for a unit 7 to 15 % of the time (1/1 in order 8).
constexpr unsigned unites_par_fil = 3;

// Started by mpirun, or by srun or another launcher that speaks PMI.
bool sous_un_lanceur() {
  for (const char* v : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"})
    if (std::getenv(v)) return true;
  return false;
}

}  // namespace

Rangs::Rangs(int& argc, char**& argv) {
  if (!sous_un_lanceur()) return;
  int fourni = 0;
  if (MPI_Init_thread(&argc, &argv, MPI_THREAD_MULTIPLE, &fourni) != MPI_SUCCESS) panne("MPI_Init impossible");
  mpi_ = true;
  MPI_Comm_rank(MPI_COMM_WORLD, &rang_);
  MPI_Comm_size(MPI_COMM_WORLD, &taille_);
  surveiller_l_arret(rang_ == 0);
  if (fourni < MPI_THREAD_SERIALIZED) panne("MPI sans appels depuis plusieurs fils");
  fils_ = processeurs_disponibles();
  fils_des_rangs_.resize(static_cast<std::size_t>(taille_));
  const int code =
      MPI_Gather(&fils_, 1, MPI_UNSIGNED, fils_des_rangs_.data(), 1, MPI_UNSIGNED, 0, MPI_COMM_WORLD);
  if (code != MPI_SUCCESS) panne("les rangs ne se trouvent pas", code);
  if (rang_ != 0) return;
  instance = this;
  if (taille_ == 1) return;
  for (int r = 1; r < taille_; ++r) fils_ailleurs_ += fils_des_rangs_[static_cast<std::size_t>(r)];
  distributeur_ = std::thread([this] { distribuer(); });
}

Rangs::~Rangs() {
  if (!mpi_) return;
  if (distributeur_.joinable()) finir();
  instance = nullptr;
  MPI_Finalize();
}

int Rangs::servir() { return servir_le_rang_0(fils_); }

void Rangs::finir() {
  {
    std::lock_guard l(m_);
    fin_ = true;
  }
  cv_.notify_all();
  distributeur_.join();
}

void Rangs::quitter(int statut) {
  if (instance) {
    if (instance->distributeur_.joinable()) instance->finir();
    MPI_Finalize();
  }
  std::_Exit(statut);
}

void Rangs::ouvrir(Preteur& preteur, const Ordre& ordre) {
  EcritureMessage e(Genre::ordre);
  ecrire_ordre(e, ordre);
  {
    std::lock_guard l(m_);
    preteur_ = &preteur;
    ordre_ = e.octets();
    signal_ = true;
  }
  cv_.notify_all();
}

void Rangs::signaler() {
  {
    std::lock_guard l(m_);
    signal_ = true;
  }
  cv_.notify_all();
}

void Rangs::fermer() {
  std::unique_lock l(m_);
  if (!preteur_) return;
  fermeture_ = true;
  cv_.notify_all();
  cv_.wait(l, [this] { return preteur_ == nullptr; });
}

// Reports that come after arret are dropped; each rank's acquit is its last
// message of the order.
void Rangs::attendre_les_acquits(std::vector<unsigned>& en_vol, Envois& envois) {
  std::string message;
  int de = 0;
  for (int attendus = taille_ - 1; attendus > 0;) {
    if (!recevoir(MPI_ANY_SOURCE, message, de)) {
      veiller_les_rangs(envois);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    entendu_ms_[static_cast<std::size_t>(de)] = horloge_ms();
    if (!message.empty() && static_cast<Genre>(message[0]) == Genre::acquit) --attendus;
  }
  for (unsigned& v : en_vol) v = 0;
}

// Rank 0's presence to every rank each second, and the end of the run when
// a rank has been silent too long.
void Rangs::veiller_les_rangs(Envois& envois) {
  const long long t = horloge_ms();
  if (t - presence_ms_ >= presence_ms) {
    presence_ms_ = t;
    const std::string presence = EcritureMessage(Genre::presence).octets();
    for (int r = 1; r < taille_; ++r) envois.envoyer(r, presence);
  }
  for (int r = 1; r < taille_; ++r)
    if (t - entendu_ms_[static_cast<std::size_t>(r)] >= silence_max_ms_)
      silence(r, t - entendu_ms_[static_cast<std::size_t>(r)]);
}

void Rangs::distribuer() {
  std::vector<unsigned> en_vol(static_cast<std::size_t>(taille_), 0);
  Envois envois;
  silence_max_ms_ = silence_max_ms();
  entendu_ms_.assign(static_cast<std::size_t>(taille_), horloge_ms());
  presence_ms_ = horloge_ms();
  std::string message;
  int suivant = 1;  // the rank offered units first, in turn
  bool actif = false;  // something came or went: look again at once
  for (;;) {
    Preteur* g;
    std::string ordre;
    bool fermeture, fin;
    {
      std::unique_lock l(m_);
      unsigned dehors = 0;
      for (unsigned v : en_vol) dehors += v;
      if (!actif)
        cv_.wait_for(l, dehors > 0 ? std::chrono::microseconds(500) : std::chrono::microseconds(5000),
                     [this] { return signal_ || fermeture_ || fin_; });
      signal_ = false;
      g = preteur_;
      ordre.swap(ordre_);
      fermeture = fermeture_;
      fin = fin_;
    }
    actif = false;
    if (!ordre.empty())
      for (int r = 1; r < taille_; ++r) envois.envoyer(r, ordre);
    if (fin || fermeture) {
      const std::string arret = EcritureMessage(fin ? Genre::fin : Genre::arret).octets();
      for (int r = 1; r < taille_; ++r) envois.envoyer(r, arret);
      attendre_les_acquits(en_vol, envois);
      envois.finir();
      if (fin) return;
      {
        std::lock_guard l(m_);
        preteur_ = nullptr;
        fermeture_ = false;
      }
      cv_.notify_all();
      continue;
    }
    // Units for the ranks with a thread free, from a different rank each time.
    bool prets = g != nullptr;
    for (int essai = 1; prets && essai < taille_; ++essai) {
      const auto r = static_cast<std::size_t>(suivant);
      suivant = suivant + 1 < taille_ ? suivant + 1 : 1;
      for (; en_vol[r] < unites_par_fil * fils_des_rangs_[r]; ++en_vol[r]) {
        const std::optional<Preteur::Pret> p = g->prendre();
        if (!p) {
          prets = false;
          break;
        }
        EcritureMessage e(Genre::unite);
        e.nombre(p->jeton);
        e.octet(p->compter);
        ecrire_depart(e, *p->depart);
        envois.envoyer(static_cast<int>(r), e.octets());
      }
    }
    int de = 0;
    while (recevoir(MPI_ANY_SOURCE, message, de)) {
      actif = true;
      LectureMessage l(message.data(), message.size());
      try {
        const auto r = static_cast<std::size_t>(de);
        entendu_ms_[r] = horloge_ms();
        const Genre genre = static_cast<Genre>(l.octet());
        if (genre == Genre::presence && l.finie()) continue;
        if (genre != Genre::rapport || en_vol[r] == 0) throw MessageIllisible();
        const std::uintptr_t jeton = l.nombre();
        Rapport rapport = lire_rapport(l);
        if (!l.finie()) throw MessageIllisible();
        --en_vol[r];
        if (g) g->rendre(jeton, std::move(rapport));
      } catch (const MessageIllisible&) {
        panne("message illisible d'un rang de calcul");
      }
    }
    envois.avancer();
    veiller_les_rangs(envois);
  }
}

}  // namespace egyptiens
