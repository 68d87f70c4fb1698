// The ranks' MPI calls, each checked: a message that cannot go or come, or a
// rank that is lost, ends the whole run with a line on standard error and a
// non-zero status instead of leaving a rank waiting.
#pragma once

#include <mpi.h>

#include <list>
#include <string>

namespace egyptiens {

// The status of a run that lost a rank or a message.
constexpr int statut_panne = 3;

// Writes the French line that names what failed (and MPI's reason when `code`
// is an MPI error) on standard error, from rank 0 only, and ends the process.
[[noreturn]] void panne(const char* quoi, int code = MPI_SUCCESS);

// A message from `source` (or MPI_ANY_SOURCE), when one has come: its bytes,
// and its sender in `de`.
bool recevoir(int source, std::string& octets, int& de);

// Sends that never wait: each buffer is kept until MPI is done with it.
class Envois {
 public:
  void envoyer(int rang, std::string octets);
  // Frees what has gone.
  void avancer();
  // Waits until everything has gone.
  void finir();

 private:
  struct Envoi {
    MPI_Request requete;
    std::string octets;
  };
  std::list<Envoi> en_cours_;
};

// Rank 0 and the workers stop at a SIGTERM, which mpirun sends when a rank
// has died: rank 0 says so.
void surveiller_l_arret(bool rang_0);

// Every rank says it is there at least this often, and a rank that hears
// nothing from another for silence_max_ms() (a rank stopped, its machine
// cut off) ends the run: EGYPTIENS_SILENCE_RANGS_S seconds, 60 by default.
constexpr long long presence_ms = 1000;
long long silence_max_ms();

// The other rank `de` has sent nothing for too long: the line on standard
// error, written by whichever rank sees it (rank 0, or a worker that no
// longer hears rank 0), and the end of this process.
[[noreturn]] void silence(int de, long long depuis_ms);

}  // namespace egyptiens
