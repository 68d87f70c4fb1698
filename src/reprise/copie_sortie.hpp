// The bytes a calculation writes, kept as they go to standard output, so
// that a resumed run writes them again before it goes on.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

class CopieSortie final : public std::streambuf {
 public:
  CopieSortie(std::ostream& sortie, std::string& copie) : sortie_(sortie), avant_(sortie.rdbuf()), copie_(copie) {
    sortie.rdbuf(this);
  }
  ~CopieSortie() override { sortie_.rdbuf(avant_); }
  CopieSortie(const CopieSortie&) = delete;
  CopieSortie& operator=(const CopieSortie&) = delete;

  // From now on the bytes only pass.
  void cesser() { garder_ = false; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (garder_) copie_ += traits_type::to_char_type(c);
    return avant_->sputc(traits_type::to_char_type(c));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (garder_) copie_.append(s, static_cast<std::size_t>(n));
    return avant_->sputn(s, n);
  }
  int sync() override { return avant_->pubsync(); }

 private:
  std::ostream& sortie_;
  std::streambuf* const avant_;
  std::string& copie_;
  bool garder_ = true;
};
