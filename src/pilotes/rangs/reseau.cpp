/*
 * Passes byte strings between MPI ranks on one tag: receiving polls and returns at once, sending
 * leaves the buffer in a list that later calls sweep or drain. A send or receive that fails ends
 * the process through panne. surveiller_l_arret belongs after MPI_Init and before the first
 * message: it makes MPI return the error codes tested here, and sets the flag by which panne and
 * the SIGTERM handler write on rank 0 only. Until then the flag is true on every rank.
 */
#include "pilotes/rangs/reseau.hpp"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace egyptiens {

namespace {

constexpr int etiquette = 7;
bool rang_0_ = true;

void ecrire_erreur(const std::string& ligne) {
  if (rang_0_) {
    [[maybe_unused]] const ssize_t n = ::write(2, ligne.data(), ligne.size());
  }
}

// Runs as a signal handler, so it keeps to write and _exit, which are async-signal-safe, and to a
// constant line; building a std::string could allocate in the middle of an interrupted malloc.
extern "C" void arret_par_le_lanceur(int) {
  static const char ligne[] =
      "egyptiens : calcul réparti interrompu : les rangs sont arrêtés par le lanceur (un rang perdu, "
      "la sortie fermée ou Ctrl-C)\n";
  if (rang_0_) {
    [[maybe_unused]] const ssize_t n = ::write(2, ligne, sizeof ligne - 1);
  }
  _exit(statut_panne);
}

}  // namespace

void panne(const char* quoi, int code) {
  std::string ligne = std::string("egyptiens : calcul réparti interrompu : ") + quoi;
  if (code != MPI_SUCCESS) {
    char raison[MPI_MAX_ERROR_STRING];
    int longueur = 0;
    if (MPI_Error_string(code, raison, &longueur) == MPI_SUCCESS) ligne += std::string(" (") + raison + ")";
  }
  ecrire_erreur(ligne + "\n");
  _exit(statut_panne);
}

bool recevoir(int source, std::string& octets, int& de) {
  int arrive = 0;
  MPI_Status etat;
  int code = MPI_Iprobe(source, etiquette, MPI_COMM_WORLD, &arrive, &etat);
  if (code != MPI_SUCCESS) panne("réception impossible", code);
  if (!arrive) return false;
  int taille = 0;
  MPI_Get_count(&etat, MPI_BYTE, &taille);
  octets.resize(static_cast<std::size_t>(taille));
  de = etat.MPI_SOURCE;
  // Receives from de, not source: with MPI_ANY_SOURCE another rank's message could be matched,
  // longer than the buffer sized by the probe.
  code = MPI_Recv(octets.data(), taille, MPI_BYTE, de, etiquette, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  if (code != MPI_SUCCESS) panne("réception impossible", code);
  return true;
}

void Envois::envoyer(int rang, std::string octets) {
  if (octets.size() > INT_MAX) panne("message trop long");
  // MPI uses the addresses of the bytes and of the request until the send is done. List nodes stay
  // in place when others are added or erased, so both remain valid.
  Envoi& e = en_cours_.emplace_back();
  e.octets = std::move(octets);
  const int code = MPI_Isend(e.octets.data(), static_cast<int>(e.octets.size()), MPI_BYTE, rang, etiquette,
                             MPI_COMM_WORLD, &e.requete);
  if (code != MPI_SUCCESS) panne("envoi impossible", code);
}

void Envois::avancer() {
  for (auto e = en_cours_.begin(); e != en_cours_.end();) {
    int fait = 0;
    const int code = MPI_Test(&e->requete, &fait, MPI_STATUS_IGNORE);
    if (code != MPI_SUCCESS) panne("envoi impossible", code);
    e = fait ? en_cours_.erase(e) : std::next(e);
  }
}

void Envois::finir() {
  for (Envoi& e : en_cours_) {
    const int code = MPI_Wait(&e.requete, MPI_STATUS_IGNORE);
    if (code != MPI_SUCCESS) panne("envoi impossible", code);
  }
  en_cours_.clear();
}

long long silence_max_ms() {
  constexpr long long par_defaut = 60;
  const char* v = std::getenv("EGYPTIENS_SILENCE_RANGS_S");
  char* fin = nullptr;
  const long long s = v ? std::strtoll(v, &fin, 10) : 0;
  // The whole text must be a number above 0: "90" gives 90000 ms, while "90s", "0", "-5" or no
  // variable give 60000.
  return (v && fin != v && *fin == '\0' && s > 0 ? s : par_defaut) * 1000;
}

void silence(int de, long long depuis_ms) {
  const std::string ligne = "egyptiens : calcul réparti interrompu : le rang " + std::to_string(de) +
                            " n'a rien envoyé depuis " + std::to_string(depuis_ms / 1000) +
                            " s (arrêté, ou sa machine injoignable) ; le fichier de reprise, s'il y en a un, "
                            "reprend le calcul\n";
  [[maybe_unused]] const ssize_t n = ::write(2, ligne.data(), ligne.size());
  _exit(statut_panne);
}

void surveiller_l_arret(bool rang_0) {
  rang_0_ = rang_0;
  MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
  struct sigaction a {};
  a.sa_handler = arret_par_le_lanceur;
  sigemptyset(&a.sa_mask);
  sigaction(SIGTERM, &a, nullptr);
}

}  // namespace egyptiens
