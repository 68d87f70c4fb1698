// The bytes a calculation writes, kept as they go to standard output, so
// that a resumed run writes them again before it goes on; past `plafond`
// bytes they only pass.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace egyptiens {

class CopieSortie final : public std::streambuf {
 public:
  CopieSortie(std::ostream& sortie, std::string& copie, std::size_t plafond)
      : sortie_(sortie), avant_(sortie.rdbuf()), copie_(copie), plafond_(plafond) {
    sortie.rdbuf(this);
  }
  ~CopieSortie() override { sortie_.rdbuf(avant_); }
  CopieSortie(const CopieSortie&) = delete;
  CopieSortie& operator=(const CopieSortie&) = delete;

  // From now on the bytes only pass.
  void cesser() { garder_ = false; }
  // Whether every byte written so far is in the copy.
  bool complete() const { return garder_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char octet = traits_type::to_char_type(c);
    if (garder_) garder(std::string_view(&octet, 1));
    return avant_->sputc(octet);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (garder_) garder(std::string_view(s, static_cast<std::size_t>(n)));
    return avant_->sputn(s, n);
  }
  int sync() override { return avant_->pubsync(); }

 private:
  void garder(std::string_view s) {
    copie_.append(s);
    if (copie_.size() > plafond_) garder_ = false;
  }

  std::ostream& sortie_;
  std::streambuf* const avant_;
  std::string& copie_;
  const std::size_t plafond_;
  bool garder_ = true;
};

}  // namespace egyptiens
