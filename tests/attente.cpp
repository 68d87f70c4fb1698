/*
 * Blocks a test until something it can observe happens, by sleeping in poll on descriptors instead
 * of at fixed intervals. Both waits share one shape: look first, then poll the source of changes
 * together with a pidfd of the process, and look one last time when that process ends. A single
 * deadline, fixed on entry, covers all the passes of a wait. The terminal class gathers what it
 * reads in one growing string, which its searches and its final result share.
 */
#include "attente.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

namespace egyptiens {

namespace {

constexpr auto borne = std::chrono::seconds(120);

// Milliseconds left before `fin`, for poll.
int reste_ms(std::chrono::steady_clock::time_point fin) {
  // The cast truncates, so less than a millisecond left gives 0, which the callers take as the end
  // of the wait.
  const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
  return reste.count() > 0 ? static_cast<int>(reste.count()) : 0;
}

// A descriptor that polls readable once the process has ended; −1 if none.
int ouvrir_processus(pid_t pid) { return pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1; }

}  // namespace

bool attendre_dans(const std::string& dossier, pid_t pid, const std::function<bool()>& condition, bool sous_dossiers) {
  // Non-blocking, so that the loop emptying the queue below stops when nothing is left.
  const int changements = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  const int processus = ouvrir_processus(pid);
  constexpr std::uint32_t masque =
      IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE | IN_MODIFY | IN_DELETE_SELF;
  const auto fin = std::chrono::steady_clock::now() + borne;
  bool vu = false;
  for (;;) {
    // Watched before the look: a change after it wakes the poll.
    inotify_add_watch(changements, dossier.c_str(), masque);
    std::error_code e;
    // Done again at each pass to catch directories created meanwhile; adding a watch on one
    // already watched just updates it.
    if (sous_dossiers)
      for (const auto& f : std::filesystem::directory_iterator(dossier, e))
        if (f.is_directory(e)) inotify_add_watch(changements, f.path().c_str(), masque);
    if ((vu = condition())) break;
    pollfd p[2] = {{changements, POLLIN, 0}, {processus, POLLIN, 0}};
    const int ms = reste_ms(fin);
    if (ms == 0) break;
    // Without a pidfd only the first entry is polled. An interrupted poll leaves revents at 0, so
    // the loop simply goes round with the time left.
    if (poll(p, processus >= 0 ? 2 : 1, ms) < 0 && errno != EINTR) break;
    if (processus >= 0 && (p[1].revents & POLLIN)) {
      // The process may have made its last change after the previous look.
      vu = condition();
      break;
    }
    char evenements[4096];
    // The events' content is unused, but left queued they would make the next poll return at once.
    while (read(changements, evenements, sizeof evenements) > 0) {
    }
  }
  close(changements);
  if (processus >= 0) close(processus);
  return vu;
}

Pseudoterminal::Pseudoterminal() {
  maitre_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (maitre_ < 0 || grantpt(maitre_) != 0 || unlockpt(maitre_) != 0) return;
  chemin_ = ptsname(maitre_);
  // While this end is open, reads on the master don't fail with EIO when the program closes its
  // own.
  esclave_ = open(chemin_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  fcntl(maitre_, F_SETFL, O_NONBLOCK);
}

Pseudoterminal::~Pseudoterminal() {
  if (esclave_ >= 0) close(esclave_);
  if (maitre_ >= 0) close(maitre_);
}

bool Pseudoterminal::lire() {
  char bloc[4096];
  bool lu = false;
  for (ssize_t n; (n = read(maitre_, bloc, sizeof bloc)) > 0; lu = true) lu_.append(bloc, static_cast<std::size_t>(n));
  return lu;
}

// Searches everything read since construction, so text already shown counts, and text split
// between two reads is still found.
bool Pseudoterminal::attendre(std::string_view texte, pid_t pid) {
  const int processus = ouvrir_processus(pid);
  const auto fin = std::chrono::steady_clock::now() + borne;
  bool vu = false;
  for (;;) {
    lire();
    if ((vu = lu_.find(texte) != std::string::npos)) break;
    pollfd p[2] = {{maitre_, POLLIN, 0}, {processus, POLLIN, 0}};
    const int ms = reste_ms(fin);
    if (ms == 0) break;
    if (poll(p, processus >= 0 ? 2 : 1, ms) < 0 && errno != EINTR) break;
    if (processus >= 0 && (p[1].revents & POLLIN)) {
      lire();
      vu = lu_.find(texte) != std::string::npos;
      break;
    }
  }
  if (processus >= 0) close(processus);
  return vu;
}

const std::string& Pseudoterminal::tout() {
  lire();
  return lu_;
}

}  // namespace egyptiens
