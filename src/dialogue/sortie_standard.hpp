// Standard output with a large buffer of its own.
#pragma once

#include <streambuf>

// Writes to file descriptor 1, flushing when its buffer is full, when asked to,
// and when a write comes more than a tenth of a second after the last flush:
// a long enumeration then reaches a terminal as it goes, and a reader that has
// gone is noticed at the next line, not thousands of lines later. When the
// reader has gone (a closed pipe, SIGPIPE ignored or not), the program ends at
// once and quietly: nobody is left to read the dialogue.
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
  static long long maintenant_ms();
  static constexpr std::size_t taille = 1 << 16;
  static constexpr long long delai_ms = 100;
  long long dernier_vidage_ms_;
  char tampon_[taille];
};
