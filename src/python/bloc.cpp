// The lines of the paging read into words; see bloc.hpp.
#include "python/bloc.hpp"

namespace egyptiens {

namespace {

// Digits that always fit below 2^63.
constexpr std::size_t chiffres_d_un_mot = 18;

bool chiffre(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Pushes a zero as the line's term count and raises it at each term found, so "2  |  3  |  6  |  "
// appends 3, 2, 3, 6. Anything that isn't a digit separates terms, and an empty line still leaves
// its lone 0.
void Bloc::ajouter_ligne(std::string_view ligne) {
  const std::size_t entete = mots.size();
  mots.push_back(0);
  for (std::size_t i = 0; i < ligne.size();) {
    const std::size_t debut = i;
    std::uint64_t mot = 0;
    while (i < ligne.size() && chiffre(ligne[i])) mot = mot * 10 + static_cast<unsigned>(ligne[i++] - '0');
    if (i - debut > chiffres_d_un_mot) {
      // Past 18 digits the sum in `mot` may have wrapped, so it is dropped. The index is taken
      // before the text is appended.
      mot = grand | grands.size();
      grands.emplace_back(ligne.substr(debut, i - debut));
    }
    if (i > debut) {
      mots.push_back(mot);
      ++mots[entete];
    }
    while (i < ligne.size() && !chiffre(ligne[i])) ++i;
  }
}

void Bloc::ajouter_lignes(std::string_view lignes) {
  for (std::size_t debut = 0; debut < lignes.size();) {
    std::size_t fin = lignes.find('\n', debut);
    if (fin == std::string_view::npos) fin = lignes.size();
    ajouter_ligne(lignes.substr(debut, fin - debut));
    debut = fin + 1;
  }
}

}  // namespace egyptiens
