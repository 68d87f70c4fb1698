// The program on several MPI ranks: rank 0 asks, joins and writes as a single
// process does, and lends the units of each order to the other ranks, which
// only search. Started outside mpirun (or srun), nothing of MPI is touched.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pilotes/autres_rangs.hpp"

namespace egyptiens {

class Envois;

class Rangs final : public AutresRangs {
 public:
  Rangs(int& argc, char**& argv);
  // Rank 0: every other rank told to end and heard; then MPI_Finalize.
  ~Rangs();
  Rangs(const Rangs&) = delete;
  Rangs& operator=(const Rangs&) = delete;

  bool rang_0() const { return rang_ == 0; }
  // The other ranks' life: running units until rank 0 ends; an exit status.
  int servir();
  // Rank 0 with other ranks: the help they give the search; otherwise none.
  AutresRangs* autres_rangs() { return rang_ == 0 && taille_ > 1 ? this : nullptr; }
  // Ends the run at once with `statut`, every rank with it (a reader gone).
  static void quitter(int statut);

  unsigned fils() const override { return fils_ailleurs_; }
  void ouvrir(Preteur& preteur, const Ordre& ordre) override;
  void signaler() override;
  void fermer() override;

 private:
  void distribuer();
  void finir();
  void attendre_les_acquits(std::vector<unsigned>& en_vol, Envois& envois);
  void veiller_les_rangs(Envois& envois);

  bool mpi_ = false;
  int rang_ = 0, taille_ = 1;
  unsigned fils_ = 1;                   // this rank's threads
  std::vector<unsigned> fils_des_rangs_;  // rank 0: every rank's
  unsigned fils_ailleurs_ = 0;

  // Rank 0: its thread that talks to the others, and what it is asked.
  std::thread distributeur_;
  std::mutex m_;
  std::condition_variable cv_;
  Preteur* preteur_ = nullptr;
  std::string ordre_;  // the settings of the order just opened, not yet sent
  bool signal_ = false, fermeture_ = false, fin_ = false;
  // The distributeur's: when each rank was last heard, when rank 0 last said
  // it is there.
  std::vector<long long> entendu_ms_;
  long long presence_ms_ = 0, silence_max_ms_ = 0;
};

}  // namespace egyptiens
