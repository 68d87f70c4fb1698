// The ranks' messages: the settings of an order, a unit and a report, each
// written and read back equal, every field of Reglage with it; every message
// cut short is refused, never read as a shorter one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pilotes/rangs/message.hpp"

namespace egyptiens {

namespace {

// Turns each case into bytes with ecrire, reads them back with relire and compares texts made by
// decrire, so a mismatch shows as a readable difference. attendu describes the original object
// without encoding it and gives the expected side. The genre of a case picks the branch in ecrire,
// relire and attendu, so the three must stay in step when a kind of message is added.
Entier grand(const char* chiffres) { return Entier::depuis_chiffres(chiffres); }

// Every field as text, independently of the encoding under test.
std::string decrire(const Depart& u) {
  std::string s = "b=" + std::to_string(u.b) + " prefixe=";
  // The prefix sits at 1 to b − 1; slot 0 is skipped and so not compared. {2, 3} has b = 3 and
  // prints "2,3,".
  for (std::size_t j = 1; j < u.b; ++j) s += u.prefixe[j].decimal() + ",";
  for (const Entier* v : {&u.haut, &u.bas, &u.p, &u.q}) s += " " + v->decimal();
  s += " f_etat=" + std::to_string(u.f_etat);
  // Factors are compared only in state 1; in another state f_etat alone speaks for them.
  if (u.f_etat == 1)
    for (std::size_t j = 0; j < u.f.nombre; ++j)
      s += " " + u.f.premiers[j].decimal() + "^" + std::to_string(u.f.exposants[j]);
  return s;
}

std::string decrire(const OrdreRecu& o) {
  const Donnees& d = o.d;
  std::string s;
  for (const Entier* v : {&d.P, &d.Q, &d.n, &d.m, &d.M}) s += v->decimal() + " ";
  s += "T=" + std::to_string(d.T) + " parite=" + std::to_string(d.Parite) + " n=" + std::to_string(o.n) +
       " z=" + std::to_string(o.z);
  // The binding must name each member of Reglage, so a field added there stops this from compiling
  // until it is listed here; it must then be printed below too.
  const auto& [strategie, grands, elagage, compter, crible] = o.reglage;
  s += " strategie=" + std::to_string(static_cast<int>(strategie));
  for (const bool b : {grands, elagage, compter, crible, o.petites_unites}) s += b ? " 1" : " 0";
  return s;
}

std::string decrire(const Rapport& r) {
  std::string s = "fin=" + std::to_string(static_cast<int>(r.fin)) + " texte=" + r.texte +
                  " compte=" + std::to_string(r.compte) + " premier=" + r.premier + " dernier=" + r.dernier;
  for (const Depart& u : r.suite) s += " [" + decrire(u) + "]";
  return s;
}

Depart depart(std::vector<Entier> prefixe, Entier haut, Entier bas, Entier p, Entier q, int f_etat = 0,
              std::vector<std::pair<Entier, ulong>> facteurs = {}) {
  Depart u;
  u.b = prefixe.size() + 1;
  // Slot 0 is a filler that puts the prefix where decrire reads it, from index 1, hence b is the
  // prefix's size plus one.
  u.prefixe.resize(1);
  for (Entier& v : prefixe) u.prefixe.push_back(std::move(v));
  u.haut = std::move(haut);
  u.bas = std::move(bas);
  u.p = std::move(p);
  u.q = std::move(q);
  u.f_etat = f_etat;
  for (const auto& [premier, exposant] : facteurs) u.f.ajouter(premier.get(), exposant);
  return u;
}

// Only the member that matches genre is written and described; the cases leave the other two at
// their defaults.
struct Cas {
  const char* nom;
  Genre genre;
  OrdreRecu ordre;  // genre ordre
  Depart unite;     // genre unite
  Rapport rapport;  // genre rapport
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

// parite also sets T, m and z: 0 gives T = 0, m = 1, z = 1, while 2 gives 2 for all three. P is
// past 64 bits, so even the default order carries a large number.
OrdreRecu ordre(Reglage reglage, bool petites, unsigned parite, const Entier& M) {
  OrdreRecu o;
  o.d.P = grand("340282366920938463463374607431768211457");  // 2^128 + 1
  o.d.Q = 3;
  o.d.n = 7;
  o.d.T = parite != 0 ? 2 : 0;
  o.d.Parite = parite;
  o.d.m = parite == 2 ? 2 : 1;
  o.d.M = M;
  o.n = 7;
  o.z = parite != 0 ? 2 : 1;
  o.reglage = reglage;
  o.petites_unites = petites;
  return o;
}

std::vector<Cas> tous_les_cas() {
  std::vector<Cas> cas;
  cas.push_back({"ordre_par_defaut", Genre::ordre, ordre(Reglage{}, false, 0, 0), {}, {}});
  // Every field away from its default: one that does not travel comes back
  // as its default.
  cas.push_back({"ordre_chaque_champ_change", Genre::ordre,
                 ordre(Reglage{.strategie = Strategie::rencontre,
                               .grands = true,
                               .elagage = false,
                               .compter = false,
                               .crible = false},
                       true, 2, grand("1267650600228229401496703205376")),
                 {},
                 {}});
  cas.push_back({"unite_racine", Genre::unite, {}, depart({}, 12, 2, 1, 1), {}});
  // Values past a word, negative and zero, and a factorisation with a prime
  // past a word (2^89 − 1).
  const Entier m89 = grand("618970019642690137449562111");
  // q is 12 · m89², so the factors 2^2, 3^1 and m89^2 multiply back to it.
  cas.push_back({"unite_grands_nombres_factorisee", Genre::unite, {},
                 depart({3, grand("18446744073709551617"), 127}, grand("36893488147419103232"), 128, 5,
                        m89 * m89 * 12, 1, {{2, 2}, {3, 1}, {m89, 2}}),
                 {}});
  cas.push_back({"unite_factorisation_trop_couteuse", Genre::unite, {}, depart({2}, 6, -3, 0, 9, -1), {}});
  Rapport lignes;
  lignes.texte = "2  :  3  |  6  |   \n3  :  4  |  4  |   \n";
  lignes.compte = 2;
  cas.push_back({"rapport_de_lignes", Genre::rapport, {}, {}, std::move(lignes)});
  Rapport compte;
  compte.fin = Parcours::Fin::coupee;
  compte.compte = 1'000'000'000'000;
  compte.premier = "2  |  3  |  7  |  42";
  compte.dernier = "2  |  3  |  8  |  24";
  // Two units in a row, the first without factors and the second with 2 = 2^1, show that reading
  // one ends exactly where the next begins.
  compte.suite.push_back(depart({2, 3}, 9, 8, 1, 24));
  compte.suite.push_back(depart({2}, 3, 3, 1, 2, 1, {{2, 1}}));
  cas.push_back({"rapport_compte_coupe", Genre::rapport, {}, {}, std::move(compte)});
  Rapport arrete;
  arrete.fin = Parcours::Fin::arretee;
  cas.push_back({"rapport_vide_arrete", Genre::rapport, {}, {}, std::move(arrete)});
  return cas;
}

std::string ecrire(const Cas& c) {
  EcritureMessage e(c.genre);
  switch (c.genre) {
    case Genre::ordre:
      // The writer takes an Ordre but the reader returns an OrdreRecu, so the fields are carried
      // over one by one.
      ecrire_ordre(e, Ordre{.d = c.ordre.d,
                            .n = c.ordre.n,
                            .z = c.ordre.z,
                            .reglage = c.ordre.reglage,
                            .petites_unites = c.ordre.petites_unites});
      break;
    case Genre::unite:
      ecrire_depart(e, c.unite);
      break;
    default:
      ecrire_rapport(e, c.rapport);
  }
  return e.octets();
}

// What the bytes read as, described; throws MessageIllisible.
std::string relire(const Cas& c, const std::string& octets) {
  LectureMessage l(octets.data(), octets.size());
  // The genre byte precedes the body that the readers below expect. For an empty message, the
  // throw that CoupeCourtIllisible wants has to come from this read.
  if (l.octet() != static_cast<std::uint8_t>(c.genre)) return "autre genre";
  std::string s;
  switch (c.genre) {
    case Genre::ordre:
      s = decrire(lire_ordre(l));
      break;
    case Genre::unite: {
      Depart u;
      lire_depart(l, u);
      s = decrire(u);
      break;
    }
    default:
      s = decrire(lire_rapport(l));
  }
  // Leftover bytes add a suffix that attendu does not have, so a reader that stops too early fails
  // the comparison.
  return l.finie() ? s : s + " (octets en trop)";
}

std::string attendu(const Cas& c) {
  switch (c.genre) {
    case Genre::ordre: return decrire(c.ordre);
    case Genre::unite: return decrire(c.unite);
    default: return decrire(c.rapport);
  }
}

class Message : public ::testing::TestWithParam<Cas> {};

TEST_P(Message, ReluCommeEcrit) {
  const Cas& c = GetParam();
  EXPECT_EQ(relire(c, ecrire(c)), attendu(c));
}

TEST_P(Message, CoupeCourtIllisible) {
  const Cas& c = GetParam();
  const std::string octets = ecrire(c);
  // Stops at size − 1, since the whole message is valid. Any text returned for a shorter one, even
  // "autre genre", fails the test.
  for (std::size_t taille = 0; taille < octets.size(); ++taille)
    EXPECT_THROW(relire(c, octets.substr(0, taille)), MessageIllisible) << taille << " octets";
}

INSTANTIATE_TEST_SUITE_P(Table, Message, ::testing::ValuesIn(tous_les_cas()),
                         [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

}  // namespace

}  // namespace egyptiens
