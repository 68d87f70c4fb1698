// The child process of a long factorisation: forked from a threaded process,
// it only runs FLINT (glibc's malloc stays usable after fork) and leaves by
// _exit, so that none of the parent's buffers or destructors run twice.
#include "deux_termes/factorisation_isolee.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "machine/erreur_systeme.hpp"

namespace egyptiens {

namespace {

// How often the parent asks its patience while the child works.
constexpr int patience_ms = 10;

void ecrire_tout(int fd, const std::string& s) {
  for (std::size_t fait = 0; fait < s.size();) {
    const ssize_t n = write(fd, s.data() + fait, s.size() - fait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(1);
    fait += static_cast<std::size_t>(n);
  }
}

// The child's scratch directory, for the signal that ends it with its parent.
int repertoire_enfant = -1;
char chemin_enfant[4096];

// The signal the child gets when the thread that waits for it ends, however
// it ends (the parent killed by any signal, SIGKILL included): none sends it
// to a process group, as terminals and batch systems do SIGINT, SIGHUP and
// SIGTERM, which the child leaves to its parent.
constexpr int signal_orphelin = SIGUSR2;

// With async-signal-safe calls only: the sieve's files, then the directory.
extern "C" void nettoyer_et_finir(int) {
  alignas(8) char entrees[4096];
  for (bool encore = true; encore;) {
    encore = false;
    lseek(repertoire_enfant, 0, SEEK_SET);
    for (;;) {
      const long n = syscall(SYS_getdents64, repertoire_enfant, entrees, sizeof entrees);
      if (n <= 0) break;
      for (long pos = 0; pos < n;) {
        const auto* e = reinterpret_cast<const dirent64*>(entrees + pos);
        const char* nom = e->d_name;
        const bool point = nom[0] == '.' && (nom[1] == '\0' || (nom[1] == '.' && nom[2] == '\0'));
        if (!point && unlinkat(repertoire_enfant, nom, 0) == 0) encore = true;
        pos += e->d_reclen;
      }
    }
  }
  rmdir(chemin_enfant);
  _exit(1);
}

// The child: the factors of n on fd, one "prime exponent" line each, in hex.
[[noreturn]] void enfant(const fmpz* n, const std::string& repertoire, int fd, pid_t parent) {
  // Ends with the thread that waits for it, whatever ends that thread, and
  // takes its directory with it.
  if (repertoire.size() >= sizeof chemin_enfant) _exit(1);
  repertoire.copy(chemin_enfant, repertoire.size());
  chemin_enfant[repertoire.size()] = '\0';
  repertoire_enfant = open(chemin_enfant, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (repertoire_enfant < 0) _exit(1);
  struct sigaction orphelin {};
  orphelin.sa_handler = nettoyer_et_finir;
  sigemptyset(&orphelin.sa_mask);
  sigaction(signal_orphelin, &orphelin, nullptr);
  sigset_t seul;
  sigemptyset(&seul);
  sigaddset(&seul, signal_orphelin);
  sigprocmask(SIG_UNBLOCK, &seul, nullptr);
  prctl(PR_SET_PDEATHSIG, signal_orphelin);
  if (getppid() != parent) nettoyer_et_finir(0);
  // Only this child's pipe stays open: another thread's pipe, inherited by
  // fork, would keep that thread waiting for its end of file until this
  // child ends.
  const unsigned bas = static_cast<unsigned>(std::min(fd, repertoire_enfant));
  const unsigned haut = static_cast<unsigned>(std::max(fd, repertoire_enfant));
  if (bas > 3) close_range(3, bas - 1, 0);
  if (haut > bas + 1) close_range(bas + 1, haut - 1, 0);
  close_range(haut + 1, ~0U, 0);
  // Ctrl-C, a hangup and a batch system's SIGTERM reach the whole process
  // group: the parent decides what they mean, and kills the child if need be.
  struct sigaction ignorer {};
  ignorer.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignorer, nullptr);
  sigaction(SIGTERM, &ignorer, nullptr);
  sigaction(SIGHUP, &ignorer, nullptr);
  if (fchdir(repertoire_enfant) != 0) _exit(1);
  fmpz_factor_t f;
  fmpz_factor_init(f);
  fmpz_factor(f, n);
  std::string texte;
  for (slong j = 0; j < f->num; ++j) {
    char* p = fmpz_get_str(nullptr, 16, f->p + j);
    texte += p;
    texte += ' ';
    texte += std::to_string(f->exp[j]);
    texte += '\n';
  }
  ecrire_tout(fd, texte);
  _exit(0);
}

void attendre(pid_t fils, int* statut) {
  while (waitpid(fils, statut, 0) < 0 && errno == EINTR) {
  }
}

// f := the factors in the child's text; false if it is not whole.
bool lire_facteurs(const std::string& texte, fmpz_factor_t f) {
  fmpz_t p;
  fmpz_init(p);
  bool ok = !texte.empty();
  for (std::size_t debut = 0; ok && debut < texte.size();) {
    const std::size_t blanc = texte.find(' ', debut), fin = texte.find('\n', debut);
    if (blanc == std::string::npos || fin == std::string::npos || blanc > fin) {
      ok = false;
      break;
    }
    ok = fmpz_set_str(p, texte.substr(debut, blanc - debut).c_str(), 16) == 0;
    const ulong e = std::strtoul(texte.c_str() + blanc + 1, nullptr, 10);
    if (ok) _fmpz_factor_append(f, p, e);
    debut = fin + 1;
  }
  fmpz_clear(p);
  return ok;
}

// The scratch directory, removed with whatever the child left in it.
struct Repertoire {
  std::string chemin;
  ~Repertoire() {
    std::error_code ignoree;
    if (!chemin.empty()) std::filesystem::remove_all(chemin, ignoree);
  }
};

struct Tube {
  int fd[2] = {-1, -1};
  void fermer(int i) {
    if (fd[i] >= 0) close(fd[i]);
    fd[i] = -1;
  }
  ~Tube() {
    fermer(0);
    fermer(1);
  }
};

// A scratch directory of its own: under $TMPDIR, else the first of /tmp,
// /var/tmp, /dev/shm (in memory) and the current directory where one can be
// made. Empty when none can, with each place's reason in `pourquoi`.
std::string creer_repertoire(std::string& pourquoi) {
  std::vector<std::string> lieux;
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) lieux.emplace_back(tmp);
  for (const char* lieu : {"/tmp", "/var/tmp", "/dev/shm", "."})
    if (lieux.empty() || lieux.front() != lieu) lieux.emplace_back(lieu);
  for (const std::string& lieu : lieux) {
    std::string modele = lieu + "/egyptiens-XXXXXX";
    if (mkdtemp(modele.data())) return modele;
    pourquoi += (pourquoi.empty() ? "" : ", ") + (lieu == "." ? std::string("dossier courant") : lieu) + " : " +
                erreur_systeme(errno);
  }
  return {};
}

}  // namespace

Isolement factoriser_isolement(fmpz_factor_t f, const fmpz* n, Patience& patience, std::string& pourquoi) {
  const Repertoire repertoire{creer_repertoire(pourquoi)};
  if (repertoire.chemin.empty()) return Isolement::sans_repertoire;
  Tube tube;
  if (pipe2(tube.fd, O_CLOEXEC) != 0) return Isolement::impossible;
  const pid_t parent = getpid();
  const pid_t fils = fork();
  if (fils < 0) return Isolement::impossible;
  if (fils == 0) enfant(n, repertoire.chemin, tube.fd[1], parent);
  tube.fermer(1);

  std::string texte;
  char bloc[4096];
  pollfd attente{tube.fd[0], POLLIN, 0};
  for (;;) {
    const int pret = poll(&attente, 1, patience_ms);
    if (pret > 0) {
      const ssize_t lu = read(tube.fd[0], bloc, sizeof bloc);
      if (lu > 0) {
        texte.append(bloc, static_cast<std::size_t>(lu));
        continue;
      }
      if (lu == 0 || errno != EINTR) break;  // the child has ended, or the pipe failed
    } else if (pret < 0 && errno != EINTR) {
      break;
    }
    if (!patience.patienter()) {
      kill(fils, SIGKILL);
      attendre(fils, nullptr);
      return Isolement::abandonnee;
    }
  }
  int statut = 0;
  attendre(fils, &statut);
  if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0) return Isolement::impossible;
  f->num = 0;
  return lire_facteurs(texte, f) ? Isolement::factorisee : Isolement::impossible;
}

}  // namespace egyptiens
