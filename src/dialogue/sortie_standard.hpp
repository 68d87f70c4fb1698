// Standard output with a large buffer of its own.
#pragma once

#include <streambuf>

// Writes to file descriptor 1, flushing when its buffer is full and when asked
// to (before each question and at the end). A write that comes a tenth of a
// second after the last flush or check also goes out at once to a terminal, so
// a long enumeration shows as it goes; to a pipe or a file it only checks that
// a reader is still there. When the reader has gone (a closed pipe, SIGPIPE
// ignored or not), the program ends at once and quietly: nobody is left to
// read the dialogue.
class SortieStandard : public std::streambuf {
 public:
  SortieStandard();
  ~SortieStandard() override;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void vider();
  void verifier_lecteur();
  static long long maintenant_ms();
  static constexpr std::size_t taille = 1 << 16;
  static constexpr long long delai_ms = 100;
  const bool terminal_;
  long long dernier_ms_;
  char tampon_[taille];
};
