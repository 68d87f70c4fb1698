// The checkpoint file's text: a state written and read back is the same
// state, on files from a fresh start to an order half done with units of
// every kind and texts that hold line ends, NULs and the file's own keys,
// its output in the file or beside it; files of earlier versions read.
// Damaged files are refused in tests/reprise_test.cpp, through the binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reprise/format.hpp"

namespace egyptiens {

namespace {

using namespace std::string_literals;

Entier grand(const char* chiffres) { return Entier::depuis_chiffres(chiffres); }

// Every field read back, as text, independently of the format under test.
std::string decrire(const EtatReprise& e) {
  const Donnees& d = e.reponses;
  std::string s = "rang=" + std::to_string(e.rang) + (e.fini ? " fini" : " en_cours") + " reponses=";
  for (const Entier* v : {&d.P, &d.Q, &d.n, &d.m, &d.M, &d.M1, &d.minn, &d.maxn, &d.K}) s += v->decimal() + ",";
  s += " T=" + std::to_string(d.T) + " parite=" + std::to_string(d.Parite);
  for (const Entier* v : {&e.n, &e.sol, &e.sol0, &e.K1}) s += " " + v->decimal();
  s += " raison=" + std::to_string(static_cast<int>(e.raison));
  s += e.dans_l_ordre ? " dans_l_ordre" : " debut";
  s += " passes=" + std::to_string(e.passes_ordre);
  s += " derniere=" + (e.derniere ? "[" + *e.derniere + "]" : std::string("aucune"));
  s += " sortie=[" + e.sortie + "] a_cote=" + std::to_string(e.sortie_a_cote) + "," +
       std::to_string(e.empreinte_sortie);
  for (const UniteReprise& u : e.unites) {
    s += "\n  b=" + std::to_string(u.depart.b) + " prefixe=";
    for (std::size_t j = 1; j < u.depart.b; ++j) s += u.depart.prefixe[j].decimal() + ",";
    s += " " + u.depart.haut.decimal() + " " + u.depart.bas.decimal() + " etat=" +
         std::to_string(static_cast<int>(u.etat)) + " passes=" + std::to_string(u.passes) +
         " compte=" + std::to_string(u.compte) + " [" + u.premier + "] [" + u.dernier + "] [" + u.lignes + "]";
  }
  return s;
}

struct Cas {
  const char* nom;
  EtatReprise etat;
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

EtatReprise reponses(bool fini) {
  EtatReprise e;
  e.rang = 3;
  e.fini = fini;
  Donnees& d = e.reponses;
  d.P = 1;
  d.Q = 1;
  d.n = 8;
  d.T = 0;
  d.m = 3;
  d.K = -1048576;
  e.n = 8;
  return e;
}

UniteReprise unite(std::vector<Entier> prefixe, Entier haut, Entier bas) {
  UniteReprise u;
  u.depart.b = prefixe.size() + 1;
  u.depart.prefixe.resize(1);
  for (Entier& v : prefixe) u.depart.prefixe.push_back(std::move(v));
  u.depart.haut = std::move(haut);
  u.depart.bas = std::move(bas);
  return u;
}

std::vector<Cas> tous_les_cas() {
  std::vector<Cas> cas;
  cas.push_back({"fini", reponses(true)});
  EtatReprise fini_sans = reponses(true);
  fini_sans.raison = Raison::m_trop_petit;
  fini_sans.sortie = " \n   M est trop petit.\n \n \n";
  cas.push_back({"fini_avec_sa_raison", std::move(fini_sans)});
  EtatReprise debut = reponses(false);
  debut.sol = 12;
  debut.sol0 = 8;
  debut.K1 = 2;
  debut.sortie = "   Ordre  n (n>1), [0] si inconnu ? : \n";
  cas.push_back({"debut_d_ordre", std::move(debut)});

  // Half an order: units to run, counted and written; large and negative
  // figures; texts with what the reader splits on.
  EtatReprise milieu = reponses(false);
  Donnees& d = milieu.reponses;
  d.P = grand("340282366920938463463374607431768211457");
  d.Q = grand("340282366920938463463374607431768211459");
  d.T = 2;
  d.Parite = 1;
  d.M = grand("1267650600228229401496703205376");
  d.M1 = grand("1267650600228229401496703205375");  // a prefix's range left to the rest
  d.minn = 2;
  d.maxn = 9;
  d.K = grand("-18446744073709551617");
  milieu.sol = grand("36893488147419103232");
  milieu.sol0 = grand("36893488147419103231");
  milieu.K1 = 7;
  milieu.dans_l_ordre = true;
  milieu.passes_ordre = 123456789012345;
  milieu.derniere = "3  |  7  |  43  |  1806";
  milieu.sortie = "ligne\nunites : 2\n\0 nul\ncontrole : 0123456789abcdef\n"s;
  milieu.unites.push_back(unite({3, 7}, 45, 43));
  UniteReprise comptee = unite({grand("18446744073709551617")}, 9, 5);
  comptee.etat = UniteReprise::Etat::comptee;
  comptee.passes = 77;
  comptee.compte = 1'000'000'000'000;
  comptee.premier = "u : 1 2 3";
  comptee.dernier = "lignes : 4";
  milieu.unites.push_back(std::move(comptee));
  UniteReprise ecrite = unite({}, 3, 3);
  ecrite.etat = UniteReprise::Etat::ecrite;
  ecrite.passes = 1;
  ecrite.lignes = "12  :  3  |  4  |   \n\n13  :  \0  |   \n\0\n"s;
  milieu.unites.push_back(std::move(ecrite));
  EtatReprise a_cote = milieu;
  a_cote.sortie.clear();
  a_cote.sortie_a_cote = 123456789012345;
  a_cote.empreinte_sortie = 0x0123456789abcdefULL;
  cas.push_back({"milieu_d_ordre", std::move(milieu)});
  cas.push_back({"sortie_a_cote", std::move(a_cote)});
  EtatReprise fini_a_cote = reponses(true);
  fini_a_cote.sortie_a_cote = 1;
  fini_a_cote.empreinte_sortie = 0xfedcba9876543210ULL;
  cas.push_back({"fini_sortie_a_cote", std::move(fini_a_cote)});
  return cas;
}

class FormatReprise : public ::testing::TestWithParam<Cas> {};

TEST_P(FormatReprise, ReluCommeEcrit) {
  const EtatReprise& e = GetParam().etat;
  EtatReprise relu;
  std::string pourquoi;
  ASSERT_EQ(lire_reprise(ecrire_reprise(e), relu, pourquoi), LectureReprise::bonne) << pourquoi;
  EXPECT_EQ(decrire(relu), decrire(e));
}

INSTANTIATE_TEST_SUITE_P(Table, FormatReprise, ::testing::ValuesIn(tous_les_cas()),
                         [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

// What a text of an earlier version becomes: the lines it did not have left
// out (version 2 kept no output beside the file, version 1 no reason
// either), and its checksum made again.
std::string en_version(const std::string& texte, int version) {
  std::string s = texte.substr(0, texte.rfind("controle : "));
  s.replace(s.find("version 3\n"), 9, "version " + std::to_string(version));
  const auto sans = [&s](const char* cle) {
    const std::size_t p = s.find(cle);
    s.erase(p, s.find('\n', p + 1) - p);
  };
  sans("\nsortie a cote : ");
  if (version == 1) sans("\nraison : ");
  return sceller(s);
}

// Files of earlier versions, unfinished calculations that may have run for
// days, are resumed as they were.
TEST_P(FormatReprise, AnciennesVersionsRelues) {
  EtatReprise e = GetParam().etat;
  e.sortie_a_cote = 0;  // no earlier version keeps the output beside the file
  e.empreinte_sortie = 0;
  for (const int version : {1, 2}) {
    if (version == 1) e.raison = Raison::aucune;
    EtatReprise relu;
    std::string pourquoi;
    ASSERT_EQ(lire_reprise(en_version(ecrire_reprise(e), version), relu, pourquoi), LectureReprise::bonne)
        << "version " << version << ": " << pourquoi;
    EXPECT_EQ(decrire(relu), decrire(e)) << "version " << version;
  }
}

// A file whose line ends a text tool made CRLF is told as such, not as a
// file of another version.
TEST(FormatReprise, FinsDeLigneCrlfDites) {
  std::string texte = ecrire_reprise(reponses(false)), crlf;
  for (const char c : texte) crlf += c == '\n' ? "\r\n" : std::string(1, c);
  EtatReprise relu;
  std::string pourquoi;
  EXPECT_EQ(lire_reprise(crlf, relu, pourquoi), LectureReprise::abimee);
  EXPECT_NE(pourquoi.find("fins de ligne sont CRLF"), std::string::npos) << pourquoi;
}

}  // namespace

}  // namespace egyptiens
