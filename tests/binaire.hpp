// Running the real binary from a test: answers in a file on standard input,
// as a script gives them, standard output and standard error captured.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace egyptiens {

// The address space the binary gets (RLIMIT_AS): a search gone wrong fails
// alone instead of taking the machine's memory. Not set under
// AddressSanitizer, which needs an unbounded one: memoire_limitable is false.
constexpr std::size_t memoire_des_tests = std::size_t{4} << 30;
extern const bool memoire_limitable;

// A file holding the given text, removed when it goes out of scope.
class FichierEntree {
 public:
  explicit FichierEntree(const std::string& contenu);
  ~FichierEntree();
  FichierEntree(const FichierEntree&) = delete;
  FichierEntree& operator=(const FichierEntree&) = delete;
  const char* chemin() const { return chemin_.c_str(); }

 private:
  std::string chemin_;
};

// Starts the binary with the file `entree` on standard input, standard error
// into the file `erreurs`, and standard output on a pipe (whose read end goes
// into `lecture`) or, when `sortie` is given, on that file, with the given
// command-line arguments and its address space limited to `memoire`. SIGPIPE
// is ignored in the program when asked. Returns the child's pid, or -1.
pid_t lancer(const char* entree, const char* erreurs, bool ignorer_sigpipe, int& lecture,
             const char* sortie = nullptr, const std::vector<std::string>& arguments = {},
             std::size_t memoire = memoire_des_tests);

std::string lire_fichier(const char* chemin);

struct Resultat {
  std::string sortie, erreurs;
  int statut = -1;  // exit status, or 128 + the signal that ended it
};

// Runs the binary to its end on the answers in the file `entree`.
Resultat executer_fichier(const char* entree, const std::vector<std::string>& arguments = {},
                          std::size_t memoire = memoire_des_tests);
// The same on answers given as text.
Resultat executer(const std::string& reponses, const std::vector<std::string>& arguments = {},
                  std::size_t memoire = memoire_des_tests);

}  // namespace egyptiens
