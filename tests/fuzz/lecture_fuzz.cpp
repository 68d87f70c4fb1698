// Fuzzes the answer reader with arbitrary bytes as one answer line.
//
// Properties checked, each of which a faulty reader can break:
// - an accepted line, written back in decimal and read again, gives the same value;
// - a line of ASCII bytes only is accepted exactly when the plain grammar below
//   accepts it, with the same value;
// - the same ASCII line with its digits written full-width and its spaces as
//   ideographic spaces reads the same (other scripts' digits and Unicode blanks);
// - a line that is not well-formed UTF-8 is never accepted;
// - lire_entier on that line followed by "0" returns the line's value (less a
//   byte order mark that opens it), or 0 after asking a second time.
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "console/lire_entier.hpp"
#include "verifier.hpp"

namespace egyptiens {

namespace {

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

bool est_blanc_ascii(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1C && c <= 0x1F);
}

// The grammar on ASCII text, written plainly: trim blanks at both ends, take at
// most one sign, then digits where each underscore sits between two digits.
// Returns the value in canonical decimal, or nothing.
std::optional<std::string> grammaire_ascii(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && est_blanc_ascii(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && est_blanc_ascii(static_cast<unsigned char>(s[b - 1]))) --b;
  std::string_view t = s.substr(a, b - a);
  bool negatif = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negatif = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || !est_chiffre(t.front()) || !est_chiffre(t.back())) return std::nullopt;
  std::string chiffres;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (est_chiffre(t[k]))
      chiffres += t[k];
    else if (t[k] == '_' && est_chiffre(t[k - 1]) && est_chiffre(t[k + 1]))
      continue;
    else
      return std::nullopt;
  }
  const std::size_t premier = chiffres.find_first_not_of('0');
  if (premier == std::string::npos) return std::string("0");
  return (negatif ? "-" : "") + chiffres.substr(premier);
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool utf8_valide(std::string_view s) {
  std::size_t k = 0;
  while (k < s.size()) {
    const auto c = static_cast<unsigned char>(s[k]);
    std::size_t suite;
    std::uint32_t v;
    if (c < 0x80) { ++k; continue; }
    if (c >= 0xC2 && c <= 0xDF) { suite = 1; v = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { suite = 2; v = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { suite = 3; v = c & 0x07; }
    else return false;
    if (k + suite >= s.size()) return false;  // truncated sequence
    for (std::size_t j = 1; j <= suite; ++j) {
      const auto d = static_cast<unsigned char>(s[k + j]);
      if ((d & 0xC0) != 0x80) return false;
      v = (v << 6) | (d & 0x3F);
    }
    if ((suite == 2 && v < 0x800) || (suite == 3 && v < 0x10000)) return false;
    if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return false;
    k += suite + 1;
  }
  return true;
}

// Digits as FULLWIDTH DIGIT ZERO.. NINE (U+FF10..), spaces as U+3000.
std::string pleine_chasse(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (est_chiffre(c)) {
      r += "\xEF\xBC";
      r += static_cast<char>(0x90 + (c - '0'));
    } else if (c == ' ') {
      r += "\xE3\x80\x80";
    } else {
      r += c;
    }
  }
  return r;
}

std::optional<std::string> en_decimal(const std::optional<Entier>& v) {
  if (!v) return std::nullopt;
  return v->decimal();
}

}  // namespace

}  // namespace egyptiens

using namespace egyptiens;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view ligne(reinterpret_cast<const char*>(donnees), taille);
  const std::optional<Entier> v = lire_nombre(ligne);

  if (v) {
    const std::optional<Entier> relu = lire_nombre(v->decimal());
    VERIFIER(relu && *relu == *v);
  }

  bool ascii = true;
  for (char c : ligne) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    const std::optional<std::string> attendu = grammaire_ascii(ligne);
    VERIFIER(attendu.has_value() == v.has_value());
    VERIFIER(!attendu || *attendu == v->decimal());
    VERIFIER(en_decimal(lire_nombre(pleine_chasse(ligne))) == en_decimal(v));
  }

  if (!utf8_valide(ligne)) VERIFIER(!v);

  if (ligne.find('\n') == std::string_view::npos) {
    std::istringstream entree(std::string(ligne) + "\n0\n");
    std::ostringstream sortie;
    Console c{entree, sortie};
    const Entier lu = lire_entier(c, "? ");
    // As the first line of the input, it loses a byte order mark that opens it.
    const std::string_view marque = "\xEF\xBB\xBF";
    const std::optional<Entier> premiere = ligne.starts_with(marque) ? lire_nombre(ligne.substr(marque.size())) : v;
    VERIFIER(lu == (premiere ? *premiere : Entier(0)));
    VERIFIER(sortie.str() == (premiere ? "? " : "? ? "));
  }
  return 0;
}
