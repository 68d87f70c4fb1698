// Expansions in a row, read by the search's thread for Python out of the
// paging's text, so that the interpreter's thread only makes the ints: per
// line its number of terms, then each term, a word or, past 18 digits, the
// index of its digits in `grands` with the top bit set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace egyptiens {

struct Bloc {
  static constexpr std::uint64_t grand = std::uint64_t{1} << 63;

  std::vector<std::uint64_t> mots;
  std::vector<std::string> grands;

  // Lines "x1  |  x2  |  ...  |  xn  |  ", each ending in '\n' but perhaps
  // the last.
  void ajouter_lignes(std::string_view lignes);
  bool vide() const { return mots.empty(); }
  std::size_t octets() const { return mots.size() * sizeof(std::uint64_t); }

 private:
  void ajouter_ligne(std::string_view ligne);
};

}  // namespace egyptiens
