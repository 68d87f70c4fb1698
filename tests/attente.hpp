// Waiting in a test on what the program shows, never on time: a change in a
// directory (inotify), the end of a process (pidfd), text on a terminal it
// writes to. The bound of each wait only turns a fault into a failure.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace egyptiens {

// Until `condition` holds, looked at again at each change in `dossier` (and
// in the directories just under it, with `sous_dossiers`) and when the
// process `pid` (if positive) ends. False when the process ended or the
// bound passed first.
bool attendre_dans(const std::string& dossier, pid_t pid, const std::function<bool()>& condition,
                   bool sous_dossiers = false);

// A pseudo-terminal to give the program as standard error: it then shows its
// status line there. The test's own end of the terminal stays open, so what
// the program wrote can still be read once it has ended.
class Pseudoterminal {
 public:
  Pseudoterminal();
  ~Pseudoterminal();
  Pseudoterminal(const Pseudoterminal&) = delete;
  Pseudoterminal& operator=(const Pseudoterminal&) = delete;

  // The path the program opens.
  const char* chemin() const { return chemin_.c_str(); }
  // Reads until `texte` shows; false when the process `pid` ended or the
  // bound passed first.
  bool attendre(std::string_view texte, pid_t pid);
  // Everything the program wrote, once it has ended.
  const std::string& tout();

 private:
  bool lire();  // what is there to read now; false when nothing was
  int maitre_ = -1, esclave_ = -1;
  std::string chemin_, lu_;
};

}  // namespace egyptiens
