// Numbers go as base-128 varints; an Entier as its sign and magnitude, in
// FLINT's own hexadecimal text when it does not fit a word.
#include "pilotes/rangs/message.hpp"

#include <flint/flint.h>
#include <flint/fmpz.h>

#include <memory>

#include "reprise/etat.hpp"

namespace egyptiens {

// Seven bits go per byte, lowest first, and a set top bit says that more follow: 300 leaves as
// 0xAC then 0x02. Zero still takes one byte.
void EcritureMessage::nombre(std::uint64_t v) {
  while (v >= 0x80) {
    octet(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  octet(static_cast<std::uint8_t>(v));
}

void EcritureMessage::entier(const Entier& v) {
  const fmpz* x = v.get();
  // A small fmpz holds its value in the word itself, with the top bits kept for telling pointers
  // apart, so -s below cannot overflow. The first byte gives the form: 0 or 1 for a small value,
  // plus or minus, 2 or 3 for a large one. So -5 goes as 1, 5.
  if (!COEFF_IS_MPZ(*x)) {
    const slong s = *x;
    octet(s < 0 ? 1 : 0);
    nombre(static_cast<std::uint64_t>(s < 0 ? -s : s));
    return;
  }
  octet(v.signe() < 0 ? 3 : 2);
  std::unique_ptr<char, void (*)(void*)> hex(fmpz_get_str(nullptr, 16, x), flint_free);
  // The form byte already holds the sign, so the minus is cut from the text; the reader negates
  // after parsing and would otherwise do it twice.
  texte(hex.get()[0] == '-' ? std::string(hex.get() + 1) : std::string(hex.get()));
}

void EcritureMessage::texte(const std::string& t) {
  nombre(t.size());
  octets_ += t;
}

std::uint8_t LectureMessage::octet() {
  if (p_ == fin_) throw MessageIllisible();
  return static_cast<std::uint8_t>(*p_++);
}

std::uint64_t LectureMessage::nombre() {
  std::uint64_t v = 0;
  // Shifts run 0, 7, up to 63, so ten bytes at most are read, enough for 64 bits; a tenth byte
  // that still announces another is refused.
  for (unsigned decalage = 0; decalage < 64; decalage += 7) {
    const std::uint8_t o = octet();
    v |= static_cast<std::uint64_t>(o & 0x7f) << decalage;
    if ((o & 0x80) == 0) return v;
  }
  throw MessageIllisible();
}

void LectureMessage::entier(Entier& v) {
  const std::uint8_t forme = octet();
  if (forme <= 1) {
    const std::uint64_t m = nombre();
    fmpz_set_ui(v.get(), m);
    if (forme == 1) fmpz_neg(v.get(), v.get());
    return;
  }
  if (forme > 3) throw MessageIllisible();
  std::string hex;
  texte(hex);
  if (hex.empty() || fmpz_set_str(v.get(), hex.c_str(), 16) != 0) throw MessageIllisible();
  if (forme == 3) fmpz_neg(v.get(), v.get());
}

void LectureMessage::texte(std::string& t) {
  const std::uint64_t taille = nombre();
  // The length is compared with the bytes left before p_ moves, so a huge one cannot carry the
  // pointer past fin_.
  if (taille > static_cast<std::uint64_t>(fin_ - p_)) throw MessageIllisible();
  t.assign(p_, static_cast<std::size_t>(taille));
  p_ += taille;
}

void ecrire_ordre(EcritureMessage& e, const Ordre& o) {
  const Donnees& d = o.d;
  // Nothing in the bytes names the fields: lire_ordre must read them in this same order, and a
  // change here needs its twin there.
  for (const Entier* v : {&d.P, &d.Q, &d.n, &d.m, &d.M}) e.entier(*v);
  e.nombre(d.T);
  e.nombre(d.Parite);
  e.nombre(o.n);
  e.nombre(o.z);
  // Every field of Reglage travels: one added there stops this from compiling
  // until it travels too.
  const auto& [strategie, grands, elagage, compter, crible] = o.reglage;
  e.nombre(static_cast<std::uint64_t>(strategie));
  for (const bool b : {grands, elagage, compter, crible, o.petites_unites}) e.octet(b);
}

OrdreRecu lire_ordre(LectureMessage& l) {
  OrdreRecu o;
  Donnees& d = o.d;
  for (Entier* v : {&d.P, &d.Q, &d.n, &d.m, &d.M}) l.entier(*v);
  d.T = static_cast<unsigned>(l.nombre());
  d.Parite = static_cast<unsigned>(l.nombre());
  o.n = static_cast<std::size_t>(l.nombre());
  o.z = static_cast<unsigned>(l.nombre());
  const std::uint64_t strategie = l.nombre();
  // The strategy is checked while still 64 bits wide, before the cast to the enum.
  if (strategie > static_cast<std::uint64_t>(Strategie::rencontre) || o.n < 2 ||
      o.n > plus_grand_ordre_en_unites || o.z < 1 || o.z > 2)
    throw MessageIllisible();
  auto& [strategie_lue, grands, elagage, compter, crible] = o.reglage;
  strategie_lue = static_cast<Strategie>(strategie);
  for (bool* b : {&grands, &elagage, &compter, &crible, &o.petites_unites}) *b = l.octet() != 0;
  return o;
}

void ecrire_depart(EcritureMessage& e, const Depart& u) {
  e.nombre(u.b);
  // Entry 0 of the prefix does not travel: with b = 3, entries 1 and 2 are sent. The reader sizes
  // its prefix to b and fills from 1 too.
  for (std::size_t j = 1; j < u.b; ++j) e.entier(u.prefixe[j]);
  for (const Entier* v : {&u.haut, &u.bas, &u.p, &u.q}) e.entier(*v);
  // The state runs from -1 to 1 and a byte has no sign, so it is sent as 0 to 2. The factors
  // follow for state 1 alone.
  e.octet(static_cast<std::uint8_t>(u.f_etat + 1));
  if (u.f_etat != 1) return;
  e.nombre(u.f.nombre);
  for (std::size_t j = 0; j < u.f.nombre; ++j) {
    e.entier(u.f.premiers[j]);
    e.nombre(u.f.exposants[j]);
  }
}

void lire_depart(LectureMessage& l, Depart& u) {
  u.b = static_cast<std::size_t>(l.nombre());
  // This bound comes before the resize, so a bad count cannot ask for a huge prefix; b is at least
  // 1 because entry 0 is counted.
  if (u.b < 1 || u.b > plus_grand_ordre_en_unites) throw MessageIllisible();
  u.prefixe.resize(u.b);
  for (std::size_t j = 1; j < u.b; ++j) l.entier(u.prefixe[j]);
  for (Entier* v : {&u.haut, &u.bas, &u.p, &u.q}) l.entier(*v);
  u.f_etat = static_cast<int>(l.octet()) - 1;
  if (u.f_etat < -1 || u.f_etat > 1) throw MessageIllisible();
  u.f.vider();
  if (u.f_etat != 1) return;
  const std::uint64_t nombre = l.nombre();
  for (std::uint64_t j = 0; j < nombre; ++j) {
    Entier premier;
    l.entier(premier);
    u.f.ajouter(premier.get(), static_cast<ulong>(l.nombre()));
  }
}

void ecrire_rapport(EcritureMessage& e, const Rapport& r) {
  e.octet(static_cast<std::uint8_t>(r.fin));
  e.texte(r.texte);
  e.nombre(r.compte);
  e.texte(r.premier);
  e.texte(r.dernier);
  e.nombre(r.suite.size());
  for (const Depart& u : r.suite) ecrire_depart(e, u);
}

Rapport lire_rapport(LectureMessage& l) {
  Rapport r;
  const std::uint8_t fin = l.octet();
  if (fin > static_cast<std::uint8_t>(Parcours::Fin::arretee)) throw MessageIllisible();
  r.fin = static_cast<Parcours::Fin>(fin);
  l.texte(r.texte);
  r.compte = l.nombre();
  l.texte(r.premier);
  l.texte(r.dernier);
  // The ten bytes are one for b, two for each of the four integers (form and magnitude) and one
  // for the state. With 35 bytes left, a count of 3 passes and 4 is refused before anything is
  // allocated.
  const std::uint64_t suite = l.nombre();
  // Each unit takes ten bytes at least.
  if (suite > l.reste() / 10) throw MessageIllisible();
  r.suite.resize(static_cast<std::size_t>(suite));
  for (Depart& u : r.suite) lire_depart(l, u);
  return r;
}

}  // namespace egyptiens
