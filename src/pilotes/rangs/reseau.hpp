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

// Blocking send: the workers', which rank 0 always takes at once.
void envoyer(int rang, const std::string& octets);

// Rank 0's sends, which never wait: each buffer is kept until MPI is done with it.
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

}  // namespace egyptiens
