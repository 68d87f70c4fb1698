// Standard output with a large buffer of its own.
#pragma once

#include <streambuf>
#include <string>

namespace egyptiens {

class LigneEtat;

// Writes to file descriptor 1, flushing when its buffer is full and when asked
// to (before each question and at the end). A write that comes a tenth of a
// second after the last flush or check also goes out at once to a terminal, so
// a long enumeration shows as it goes; to a pipe or a file it only checks that
// a reader is still there. When the reader has gone (a closed pipe, SIGPIPE
// ignored or not), the program ends at once and quietly: nobody is left to
// read the dialogue. Any other failed write ends it with a line on standard
// error that names the error.
class SortieStandard : public std::streambuf {
 public:
  SortieStandard();
  ~SortieStandard() override;

  // The status line to erase before anything really goes to descriptor 1.
  void attacher(LigneEtat* ligne) { ligne_ = ligne; }
  // Descriptor 1 becomes the file `chemin`, opened here (created or
  // emptied), so that this process sees its write errors itself, which a
  // launcher that forwards standard output (mpirun) does not pass on; the
  // error message names it. False with the reason in `erreur`.
  bool rediriger(const std::string& chemin, std::string& erreur);
  // When bytes last went to descriptor 1 (horloge_ms), how many times they
  // have, and whether the last of them ended a line (true before any).
  long long derniere_ecriture_ms() const { return derniere_ecriture_ms_; }
  unsigned long long ecritures() const { return ecritures_; }
  bool en_debut_de_ligne() const { return en_debut_de_ligne_; }
  // While nothing is written: a tenth of a second after the last flush or
  // check, whether a pipe's reader has gone, which ends the program as a
  // failed write does.
  void guetter_lecteur();
  // Bytes written to the buffer and not yet to descriptor 1.
  bool en_attente() const { return pptr() != pbase(); }
  // How the program ends when a write fails; the ranks of an MPI run all end
  // with it.
  static inline void (*quitter)(int statut) = nullptr;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void vider();
  [[noreturn]] void echec(int erreur) const;
  bool lecteur_parti();
  void verifier_lecteur();
  static constexpr std::size_t taille = 1 << 16;
  static constexpr long long delai_ms = 100;
  bool terminal_;
  long long dernier_ms_;
  long long derniere_ecriture_ms_;
  unsigned long long ecritures_ = 0;
  bool en_debut_de_ligne_ = true;
  LigneEtat* ligne_ = nullptr;
  std::string nom_;  // of the file given for descriptor 1, empty for standard output
  char tampon_[taille];
};

}  // namespace egyptiens
