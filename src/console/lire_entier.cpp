// Reading answers: blanks, at most one sign, decimal digits of any script with
// single underscores between them, blanks. UTF-8 is decoded with ICU, and the
// Unicode classes (white space, Nd digits) come from ICU too.
#include "console/lire_entier.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string>

namespace egyptiens {

namespace {

constexpr std::string_view marque_d_ordre = "\xEF\xBB\xBF";  // U+FEFF in UTF-8

bool est_blanc(UChar32 c) { return (c >= 0x1C && c <= 0x1F) || u_isUWhiteSpace(c); }

// Decimal value of c, or -1 when c is no decimal digit.
int chiffre(UChar32 c) {
  if (c >= '0' && c <= '9') return c - '0';
  return u_charType(c) == U_DECIMAL_DIGIT_NUMBER ? u_charDigitValue(c) : -1;
}

}  // namespace

std::optional<Entier> lire_nombre(std::string_view ligne) {
  const auto* s = reinterpret_cast<const uint8_t*>(ligne.data());
  const int32_t longueur = static_cast<int32_t>(ligne.size());
  if (ligne.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;

  enum { avant, signe, chiffres, souligne, apres } etat = avant;
  bool negatif = false;
  std::string valeur;
  for (int32_t k = 0; k < longueur;) {
    UChar32 c;
    U8_NEXT(s, k, longueur, c);
    if (c < 0) return std::nullopt;  // not valid UTF-8
    const int v = chiffre(c);
    if (v >= 0) {
      if (etat == apres) return std::nullopt;  // a second number
      valeur.push_back(static_cast<char>('0' + v));
      etat = chiffres;
    } else if (c == '_') {
      if (etat != chiffres) return std::nullopt;
      etat = souligne;
    } else if (c == '+' || c == '-') {
      if (etat != avant) return std::nullopt;
      negatif = c == '-';
      etat = signe;
    } else if (est_blanc(c)) {
      if (etat == chiffres) etat = apres;
      else if (etat != avant && etat != apres) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (etat != chiffres && etat != apres) return std::nullopt;
  Entier r = Entier::depuis_chiffres(valeur);
  return negatif ? -r : r;
}

Entier lire_entier(Console& c, std::string_view question,
                   const std::function<bool(const Entier&)>& regle) {
  std::string ligne;
  for (;;) {
    c.sortie.write(question.data(), static_cast<std::streamsize>(question.size()));
    c.sortie.flush();
    if (!std::getline(c.entree, ligne)) throw FinEntree{};
    // Some editors save a file of answers with a byte order mark: at the very
    // start of the input it belongs to no answer.
    if (c.debut_entree && ligne.starts_with(marque_d_ordre)) ligne.erase(0, marque_d_ordre.size());
    c.debut_entree = false;
    if (auto v = lire_nombre(ligne); v && (!regle || regle(*v))) return std::move(*v);
  }
}

}  // namespace egyptiens
