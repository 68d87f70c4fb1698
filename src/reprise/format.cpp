// Line by line: a key, " : ", the values separated by single spaces; texts
// that may hold anything (the output, the lines of expansions) as a length
// on their key's line and the bytes on the next, then a newline.
#include "reprise/format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "reprise/empreinte.hpp"
#include "reprise/estimation.hpp"

namespace egyptiens {

namespace {

// The version number follows directly. The " : " matters as well: `lire_reprise` steps over this
// line with the key "egyptiens".
constexpr std::string_view entete = "egyptiens : fichier de reprise, version ";
constexpr std::string_view cle_controle = "controle : ";

// Each value brings its own leading space, so callers end the key with ":" alone; `Lecteur::mot`
// refuses a value without that space.
void entier(std::string& s, const Entier& v) {
  s += ' ';
  v.ecrire(s);
}

void nombre(std::string& s, std::uint64_t v) {
  s += ' ';
  s += std::to_string(v);
}

// The length counts the text without the newline added after it: "ab\n" under the key "lignes"
// gives "lignes : 3", the three bytes, then one more newline. The text may thus hold newlines or
// lines that look like keys.
void bloc(std::string& s, std::string_view cle, std::string_view texte) {
  s.append(cle);
  s += " : ";
  s += std::to_string(texte.size());
  s += '\n';
  s.append(texte);
  s += '\n';
}


// Digits as the writer makes them: no sign, no leading zero.
bool decimal(std::string_view m, std::uint64_t& v) {
  // `m` must not be empty, which `mot` ensures. Overflow fails through `ec`, and a stray character
  // through `ptr`: "0" passes, "07" and "7x" do not.
  const auto r = std::from_chars(m.data(), m.data() + m.size(), v);
  return r.ec == std::errc() && r.ptr == m.data() + m.size() && (m.size() == 1 || m[0] != '0');
}

// Exactly 16 lower-case hexadecimal digits, as the writer makes them.
bool hexadecimal(std::string_view m, std::uint64_t& v) {
  if (m.size() != 16) return false;
  // Checked by hand because `from_chars` would also take upper-case digits.
  for (const char c : m)
    if ((c < '0' || c > '9') && (c < 'a' || c > 'f')) return false;
  return std::from_chars(m.data(), m.data() + m.size(), v, 16).ec == std::errc();
}

// Reads the text back; every failure is a damaged file.
class Lecteur {
 public:
  // `pos_` is the start of the next unread line and `reste_` what is left of the current one. Both
  // look into the caller's text, which must outlive the reader.
  explicit Lecteur(std::string_view t) : t_(t) {}

  // The values of the next line, after its key.
  bool ligne(std::string_view cle) {
    // What was left unread of the previous line is dropped, which lets `lire_corps` pass over the
    // figures meant for a reader; elsewhere `fin_de_ligne` must be asked to refuse extra values.
    // The " :" required after the key keeps "u" from matching a line "unites : 4".
    const std::size_t fin = t_.find('\n', pos_);
    if (fin == std::string_view::npos) return false;
    std::string_view l = t_.substr(pos_, fin - pos_);
    pos_ = fin + 1;
    if (!l.starts_with(cle) || !l.substr(cle.size()).starts_with(" :")) return false;
    reste_ = l.substr(cle.size() + 2);
    return true;
  }
  bool fin_de_ligne() const { return reste_.empty(); }

  bool mot(std::string_view& m) {
    // One space exactly goes before a value: a second one makes an empty word, and a trailing one
    // leaves a single character, both refused.
    if (!reste_.starts_with(' ') || reste_.size() < 2) return false;
    reste_.remove_prefix(1);
    const std::size_t fin = std::min(reste_.find(' '), reste_.size());
    m = reste_.substr(0, fin);
    reste_.remove_prefix(fin);
    return !m.empty();
  }
  bool lire(std::uint64_t& v) {
    std::string_view m;
    return mot(m) && decimal(m, v);
  }
  bool lire(unsigned& v) {
    std::uint64_t w = 0;
    // The bound also keeps the narrowing below from losing digits.
    if (!lire(w) || w > 1000) return false;
    v = static_cast<unsigned>(w);
    return true;
  }
  bool lire(Entier& v) {
    std::string_view m;
    if (!mot(m)) return false;
    const bool negatif = m.starts_with('-');
    if (negatif) m.remove_prefix(1);
    // A number has one accepted spelling, as in `decimal`: "-0", "-" and "007" are refused. Its
    // length has no limit here other than the line.
    if (m.empty() || (m.size() > 1 && m[0] == '0') || (negatif && m == "0")) return false;
    for (const char c : m)
      if (c < '0' || c > '9') return false;
    v = Entier::depuis_chiffres(std::string(m));
    if (negatif) v = -v;
    return true;
  }
  // A text given by its length on its key's line.
  bool bloc(std::string_view cle, std::string& texte) {
    std::uint64_t taille = 0;
    // The comparison is strict so that one byte remains for the closing newline: with 4 bytes
    // left, a length of 3 is the largest accepted. It comes before the copy, so a false length
    // cannot read past the text.
    if (!ligne(cle) || !lire(taille) || !fin_de_ligne() || taille >= t_.size() - pos_) return false;
    texte.assign(t_.substr(pos_, taille));
    pos_ += taille;
    return t_[pos_++] == '\n';
  }
  std::size_t position() const { return pos_; }

 private:
  std::string_view t_;
  std::size_t pos_ = 0;
  std::string_view reste_;
};

// The position in this table is the numeric value of `Raison`, used by both the writer and the
// reader: the two must keep the same order. The words themselves are in the files, so changing one
// makes older files unreadable.
constexpr std::string_view raisons[] = {"aucune", "impossible", "trop_grand", "m_trop_petit", "pas_de_possibilite"};

// Takes the lines in the exact order `ecrire_reprise` puts them; a line added there needs its
// place here, under a version test if older files lack it. On false, `e` is left partly filled.
// Only the form is checked here: whether the figures fit the calculation is for `coherent` in
// reprise.cpp.
bool lire_corps(Lecteur& l, EtatReprise& e, int version) {
  std::string_view m;
  Donnees& d = e.reponses;
  std::uint64_t v = 0;
  if (!l.ligne("etat") || !l.mot(m) || (m != "fini" && m != "en_cours") || !l.fin_de_ligne()) return false;
  e.fini = m == "fini";
  // The figures for the reader are not read back.
  if (!l.ligne("avancement") || !l.ligne("unites de ce lancement") || !l.ligne("passes de ce lancement"))
    return false;
  if (!l.ligne("calcul") || !l.lire(v) || v == 0 || !l.fin_de_ligne()) return false;
  e.rang = v;
  if (!l.ligne("reponses") || !l.lire(d.P) || !l.lire(d.Q) || !l.lire(d.n) || !l.lire(d.T) ||
      !l.lire(d.Parite) || !l.lire(d.m) || !l.lire(d.M) || !l.lire(d.minn) || !l.lire(d.maxn) ||
      !l.lire(d.K))
    return false;
  // The maximum of x1 alone (a prefix's range) follows only when there is one.
  if (!l.fin_de_ligne() && (!l.lire(d.M1) || d.M1 < 1 || !l.fin_de_ligne())) return false;
  if (!l.ligne("ordre") || !l.lire(e.n) || !l.fin_de_ligne()) return false;
  if (!l.ligne("trouves") || !l.lire(e.sol) || !l.lire(e.sol0) || !l.lire(e.K1) || !l.fin_de_ligne())
    return false;
  // A version 1 file has no such line and leaves the default, `Raison::aucune`.
  if (version >= 2) {
    if (!l.ligne("raison") || !l.mot(m) || !l.fin_de_ligne()) return false;
    const auto r = std::find(std::begin(raisons), std::end(raisons), m);
    if (r == std::end(raisons)) return false;
    e.raison = static_cast<Raison>(r - std::begin(raisons));
  }
  if (!l.ligne("dans l'ordre") || !l.lire(v) || v > 1 || !l.fin_de_ligne()) return false;
  e.dans_l_ordre = v == 1;
  if (!l.ligne("passes de l'ordre") || !l.lire(e.passes_ordre) || !l.fin_de_ligne()) return false;
  if (!l.ligne("derniere") || !l.mot(m) || !l.fin_de_ligne()) return false;
  if (m == "oui") {
    // `emplace` makes the string before it is read, so an empty last expansion ("oui", length 0)
    // stays distinct from none at all ("non").
    if (!l.bloc("texte", e.derniere.emplace())) return false;
  } else if (m != "non") {
    return false;
  }
  if (!l.bloc("sortie", e.sortie)) return false;
  if (version >= 3) {
    // "non", or the length and fingerprint of the output beside the file,
    // which is then not in it.
    std::string_view empreinte;
    if (!l.ligne("sortie a cote") || !l.mot(m)) return false;
    // A length of 0 is refused because 0 in `sortie_a_cote` means no file beside, which is written
    // "non". The `sortie` block must be empty: the output is held in one place or the other.
    if (m != "non" && (!decimal(m, e.sortie_a_cote) || e.sortie_a_cote == 0 || !e.sortie.empty() ||
                       !l.mot(empreinte) || !hexadecimal(empreinte, e.empreinte_sortie)))
      return false;
    if (!l.fin_de_ligne()) return false;
  }
  std::uint64_t unites = 0;
  if (!l.ligne("unites") || !l.lire(unites) || !l.fin_de_ligne()) return false;
  for (std::uint64_t j = 0; j < unites; ++j) {
    // Each unit takes a line at least: a count beyond the text is damage.
    UniteReprise& u = e.unites.emplace_back();
    std::uint64_t b = 0, c = 0;
    // Bounded before the resize below, which would otherwise allocate whatever the file claims.
    if (!l.ligne("u") || !l.lire(b) || b == 0 || b > 1'000'000) return false;
    u.depart.b = b;
    u.depart.prefixe.resize(b);
    // Index 0 of `prefixe` is not stored: with b = 3, the line holds prefixe[1] and prefixe[2],
    // then `haut`, `bas` and the state. With b = 1 the prefix is empty.
    for (std::size_t k = 1; k < b; ++k)
      if (!l.lire(u.depart.prefixe[k])) return false;
    if (!l.lire(u.depart.haut) || !l.lire(u.depart.bas) || !l.lire(c) || c > 2) return false;
    u.etat = static_cast<UniteReprise::Etat>(c);
    // The state, checked to be 0, 1 or 2 before its cast, decides what follows: nothing for
    // `a_faire`, `passes` for a finished unit, and `compte` too for `comptee`. The text blocks
    // come after the line's end.
    if (u.etat != UniteReprise::Etat::a_faire && !l.lire(u.passes)) return false;
    if (u.etat == UniteReprise::Etat::comptee && !l.lire(u.compte)) return false;
    if (!l.fin_de_ligne()) return false;
    if (u.etat == UniteReprise::Etat::comptee && (!l.bloc("premier", u.premier) || !l.bloc("dernier", u.dernier)))
      return false;
    if (u.etat == UniteReprise::Etat::ecrite && !l.bloc("lignes", u.lignes)) return false;
  }
  return true;
}

}  // namespace

// Keys, order and spacing must stay those `lire_corps` expects, since it accepts no other layout.
std::string ecrire_reprise(const EtatReprise& e) {
  std::string s;
  s.append(entete);
  s += std::to_string(version_reprise);
  s += '\n';
  s += e.fini ? "etat : fini\n" : "etat : en_cours\n";
  if (e.fini) {
    s += "avancement : calcul fini\n";
  } else if (e.part_faite < 0) {
    s += "avancement : estimation pas encore stable\n";
  } else {
    char t[128];
    // Rounded down to a tenth, so that the figure does not run ahead: 0.4567 gives 456, then 45.6
    // %.
    std::snprintf(t, sizeof t, "avancement : %.1f %% de l'ordre ", std::floor(e.part_faite * 1000) / 10);
    s += t;
    e.n.ecrire(s);
    if (e.secondes_restantes >= 0) s += ", environ " + duree_lisible(e.secondes_restantes) + " restantes";
    s += '\n';
  }
  s += "unites de ce lancement :";
  nombre(s, e.unites_lancement);
  s += "\npasses de ce lancement :";
  nombre(s, e.passes_lancement);
  s += "\ncalcul :";
  nombre(s, e.rang);
  const Donnees& d = e.reponses;
  s += "\nreponses :";
  for (const Entier* v : {&d.P, &d.Q, &d.n}) entier(s, *v);
  nombre(s, d.T);
  nombre(s, d.Parite);
  for (const Entier* v : {&d.m, &d.M, &d.minn, &d.maxn, &d.K}) entier(s, *v);
  // Left out when 0: the reader takes the end of the line after `K` as no maximum for x1.
  if (d.M1 != 0) entier(s, d.M1);
  s += "\nordre :";
  entier(s, e.n);
  s += "\ntrouves :";
  for (const Entier* v : {&e.sol, &e.sol0, &e.K1}) entier(s, *v);
  s += "\nraison : ";
  s.append(raisons[static_cast<int>(e.raison)]);
  s += "\ndans l'ordre :";
  nombre(s, e.dans_l_ordre ? 1 : 0);
  s += "\npasses de l'ordre :";
  nombre(s, e.passes_ordre);
  s += e.derniere ? "\nderniere : oui\n" : "\nderniere : non\n";
  if (e.derniere) bloc(s, "texte", *e.derniere);
  bloc(s, "sortie", e.sortie);
  s += "sortie a cote : ";
  if (e.sortie_a_cote == 0) {
    s += "non\n";
  } else {
    char t[64];
    std::snprintf(t, sizeof t, "%llu %016llx\n", static_cast<unsigned long long>(e.sortie_a_cote),
                  static_cast<unsigned long long>(e.empreinte_sortie));
    s += t;
  }
  s += "unites :";
  nombre(s, e.unites.size());
  s += '\n';
  for (const UniteReprise& u : e.unites) {
    s += "u :";
    nombre(s, u.depart.b);
    for (std::size_t k = 1; k < u.depart.b; ++k) entier(s, u.depart.prefixe[k]);
    entier(s, u.depart.haut);
    entier(s, u.depart.bas);
    nombre(s, static_cast<std::uint64_t>(u.etat));
    if (u.etat != UniteReprise::Etat::a_faire) nombre(s, u.passes);
    if (u.etat == UniteReprise::Etat::comptee) nombre(s, u.compte);
    s += '\n';
    if (u.etat == UniteReprise::Etat::comptee) {
      bloc(s, "premier", u.premier);
      bloc(s, "dernier", u.dernier);
    } else if (u.etat == UniteReprise::Etat::ecrite) {
      bloc(s, "lignes", u.lignes);
    }
  }
  return sceller(std::move(s));
}

std::string sceller(std::string s) {
  char controle[32];
  // The fingerprint is taken before the key is appended, so it covers the heading and the body but
  // not its own line. The padding to 16 digits gives that line a fixed length, by which
  // `lire_reprise` finds it from the end.
  std::snprintf(controle, sizeof controle, "%016llx\n", static_cast<unsigned long long>(empreinte(s)));
  s.append(cle_controle);
  s += controle;
  return s;
}

LectureReprise lire_reprise(std::string_view texte, EtatReprise& e, std::string& pourquoi) {
  if (!texte.starts_with(entete)) {
    pourquoi = "ce n'est pas un fichier de reprise d'egyptiens";
    return LectureReprise::abimee;
  }
  const std::size_t fin_entete = texte.find('\n');
  const std::string_view version = texte.substr(entete.size(), fin_entete - entete.size());
  if (version.ends_with('\r')) {
    // Its line ends were made CRLF (an editor, a transfer in text mode):
    // the lengths and the checksum no longer hold.
    pourquoi = "ses fins de ligne sont CRLF (\\r\\n) et non LF : il a été converti, par un éditeur ou un "
               "transfert en mode texte ; dos2unix le rétablit";
    return LectureReprise::abimee;
  }
  int numero = 0;
  // The digit is taken from the first character, which holds as long as versions have a single
  // digit.
  if (version == "1" || version == "2" || version == std::to_string(version_reprise)) {
    numero = version[0] - '0';
  } else {
    pourquoi = "version " + std::string(version.substr(0, 20)) + " du fichier, " +
               std::to_string(version_reprise) + " attendue";
    return LectureReprise::autre_version;
  }
  // The checksum line closes the file; what it covers comes before it.
  constexpr std::size_t taille_controle = cle_controle.size() + 17;
  // The key's 11 characters, 16 digits and a newline make 28. The heading matched above is already
  // longer than that, so the 16 digits read below lie within the text.
  const std::size_t debut_controle = texte.size() >= taille_controle ? texte.size() - taille_controle : 0;
  std::uint64_t controle = 0;
  const std::string_view chiffres = texte.substr(debut_controle + cle_controle.size());
  const auto r = std::from_chars(chiffres.data(), chiffres.data() + 16, controle, 16);
  // `ptr` must reach the sixteenth digit, since `from_chars` would stop without an error at an
  // earlier stray character.
  if (texte.size() < taille_controle || texte.substr(debut_controle, cle_controle.size()) != cle_controle ||
      r.ptr != chiffres.data() + 16 || chiffres[16] != '\n' || empreinte(texte.substr(0, debut_controle)) != controle) {
    pourquoi = "contenu tronqué ou modifié";
    return LectureReprise::abimee;
  }
  Lecteur l(texte.substr(0, debut_controle));
  l.ligne("egyptiens");  // the heading, read above
  // The body must end exactly where the checksum line begins: lines left over after the last unit
  // are refused, even under a matching checksum.
  if (!lire_corps(l, e, numero) || l.position() != debut_controle) {
    pourquoi = "contenu illisible";
    return LectureReprise::abimee;
  }
  return LectureReprise::bonne;
}

}  // namespace egyptiens
