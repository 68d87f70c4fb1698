// fork and exec of the binary under test, with its three streams redirected.
#include "binaire.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace egyptiens {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers by these macros, Clang through __has_feature. ThreadSanitizer
// counts too, as it also reserves a vast address space.
#define SOUS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SOUS_ASAN 1
#endif
#endif
#ifndef SOUS_ASAN
#define SOUS_ASAN 0
#endif

FichierEntree::FichierEntree(const std::string& contenu) {
  char modele[] = "/tmp/egyptiens_entree_XXXXXX";
  const int fd = mkstemp(modele);
  // mkstemp has replaced the X's in place, so the name is copied only now.
  chemin_ = modele;
  // A write may take only part of the text; the loop resumes after the bytes already taken.
  for (std::size_t fait = 0; fait < contenu.size();) {
    const ssize_t n = write(fd, contenu.data() + fait, contenu.size() - fait);
    if (n <= 0) break;
    fait += static_cast<std::size_t>(n);
  }
  close(fd);
}

FichierEntree::~FichierEntree() { unlink(chemin_.c_str()); }

const bool memoire_limitable = !SOUS_ASAN;

pid_t lancer(const char* entree, const char* erreurs, bool ignorer_sigpipe, int& lecture, const char* sortie,
             const std::vector<std::string>& arguments, std::size_t memoire) {
  std::vector<char*> argv{const_cast<char*>(EGYPTIENS_BINAIRE)};
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int tube[2];
  if (sortie) {
    // No pipe here: -1 tells the child there is no read end to close, and the caller gets it in
    // `lecture`.
    tube[0] = -1;
    tube[1] = open(sortie, O_WRONLY);
  } else if (pipe(tube) != 0) {
    return -1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (ignorer_sigpipe) signal(SIGPIPE, SIG_IGN);  // kept across exec
    if (memoire_limitable) {
      // Set after the fork, the limit binds the child alone and lasts across exec.
      const rlimit limite{memoire, memoire};
      setrlimit(RLIMIT_AS, &limite);
    }
    dup2(open(entree, O_RDONLY), 0);
    dup2(tube[1], 1);
    dup2(open(erreurs, O_WRONLY | O_TRUNC), 2);
    // If the child kept a read end of its own pipe, it would never see its reader go when the test
    // closes the other one.
    if (tube[0] >= 0) close(tube[0]);
    close(tube[1]);
    execv(EGYPTIENS_BINAIRE, argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  // The parent's copy of the write end must go, or reading the pipe would never reach its end.
  close(tube[1]);
  lecture = tube[0];
  return pid;
}

std::string lire_fichier(const char* chemin) {
  std::string s;
  const int fd = open(chemin, O_RDONLY);
  char morceau[4096];
  for (ssize_t n; (n = read(fd, morceau, sizeof morceau)) > 0;) s.append(morceau, static_cast<std::size_t>(n));
  close(fd);
  return s;
}

Resultat executer_fichier(const char* entree, const std::vector<std::string>& arguments, std::size_t memoire) {
  const FichierEntree erreurs("");
  int lecture = -1;
  const pid_t pid = lancer(entree, erreurs.chemin(), false, lecture, nullptr, arguments, memoire);
  Resultat r;
  if (pid < 0) return r;
  char morceau[1 << 16];
  // The pipe is drained before waitpid: a child blocked on a full pipe would never exit. Standard
  // error goes to a file, so one pipe is all there is to read.
  for (ssize_t n; (n = read(lecture, morceau, sizeof morceau)) > 0;) r.sortie.append(morceau, static_cast<std::size_t>(n));
  close(lecture);
  int etat = 0;
  waitpid(pid, &etat, 0);
  // A child ended by SIGINT, signal 2, gives 130.
  r.statut = WIFEXITED(etat) ? WEXITSTATUS(etat) : 128 + WTERMSIG(etat);
  r.erreurs = lire_fichier(erreurs.chemin());
  return r;
}

Resultat executer(const std::string& reponses, const std::vector<std::string>& arguments, std::size_t memoire) {
  // The file lives until the call below returns, by which time the child has ended.
  const FichierEntree fichier(reponses);
  return executer_fichier(fichier.chemin(), arguments, memoire);
}

}  // namespace egyptiens
