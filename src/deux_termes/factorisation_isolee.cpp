// The child process of a long factorisation: forked from a threaded process,
// it only runs FLINT (glibc's malloc stays usable after fork) and leaves by
// _exit, so that none of the parent's buffers or destructors run twice.
#include "deux_termes/factorisation_isolee.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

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

// The child: the factors of n on fd, one "prime exponent" line each, in hex.
[[noreturn]] void enfant(const fmpz* n, const char* repertoire, int fd, pid_t parent) {
  // Dies with the thread that waits for it, whatever ends that thread.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  // Only this child's pipe stays open: another thread's pipe, inherited by
  // fork, would keep that thread waiting for its end of file until this
  // child ends.
  if (fd > 3) close_range(3, static_cast<unsigned>(fd) - 1, 0);
  close_range(static_cast<unsigned>(fd) + 1, ~0U, 0);
  // Ctrl-C and a batch system's SIGTERM reach the whole process group: the
  // parent decides what they mean, and kills the child if need be.
  struct sigaction ignorer {};
  ignorer.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignorer, nullptr);
  sigaction(SIGTERM, &ignorer, nullptr);
  if (chdir(repertoire) != 0) _exit(1);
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

}  // namespace

Isolement factoriser_isolement(fmpz_factor_t f, const fmpz* n, Patience& patience) {
  const char* tmp = std::getenv("TMPDIR");
  std::string modele = std::string(tmp && *tmp ? tmp : "/tmp") + "/egyptiens-XXXXXX";
  if (!mkdtemp(modele.data())) return Isolement::impossible;
  const Repertoire repertoire{modele};
  Tube tube;
  if (pipe2(tube.fd, O_CLOEXEC) != 0) return Isolement::impossible;
  const pid_t parent = getpid();
  const pid_t fils = fork();
  if (fils < 0) return Isolement::impossible;
  if (fils == 0) enfant(n, repertoire.chemin.c_str(), tube.fd[1], parent);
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
