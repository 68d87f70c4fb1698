// Standard output with a large buffer of its own.
#pragma once

#include <streambuf>

// Writes to file descriptor 1, flushing only when its buffer is full or when
// asked to. When the reader has gone (a closed pipe, SIGPIPE ignored or not),
// the program ends at once and quietly: nobody is left to read the dialogue.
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
  static constexpr std::size_t taille = 1 << 16;
  char tampon_[taille];
};
