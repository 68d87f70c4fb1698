// The command line: --help and --version answer on standard output and end
// the program without reading standard input; a wrong argument gets one line
// on standard error and status 2. The answers given on standard input would
// run a whole dialogue, whose banner must not show. A fraction runs one
// calculation: plain lines, the same expansions as the dialogue's in the same
// order, grep's statuses, a closed pipe and SIGINT.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "attente.hpp"
#include "binaire.hpp"

namespace egyptiens {

namespace {

// Expected outcome of one command line that ends without a calculation. `nom` becomes the last
// part of the test's name, so googletest needs it unique and made of letters, digits and
// underscores.
struct Cas {
  const char* nom;
  std::vector<std::string> arguments;
  int statut;
  // The number of texts chooses the check: none means the output must be empty, one is compared
  // for equality, and two or more need only each appear somewhere. Adding a second text to a case
  // therefore loosens it from equality to a search.
  std::vector<std::string> sortie_contient;  // the whole output when one text, nothing when none
  std::string erreur_contient;               // the only line of standard error, if any
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of `Cas`.
// Without it a failure would print the parameter's raw bytes.
void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

class LigneDeCommande : public ::testing::TestWithParam<Cas> {};

// One answer per question of a complete dialogue: no explanations, order 2, P = 1, Q = 2, Type 1,
// any parity, no minimum, no maximum, K = 0 for all solutions, then 0 to end.
const std::string reponses = "0\n2\n1\n2\n1\n0\n0\n0\n0\n0\n";

TEST_P(LigneDeCommande, RepondSansDialogue) {
  const Cas& c = GetParam();
  const Resultat r = executer(reponses, c.arguments);
  EXPECT_EQ(r.statut, c.statut);
  // For a case with several expected texts this is the only check that would notice a dialogue
  // started after the right answer, since the searches below accept extra output.
  EXPECT_EQ(r.sortie.find("DEVELOPPEMENTS"), std::string::npos) << r.sortie;
  if (c.sortie_contient.size() <= 1) {
    EXPECT_EQ(r.sortie, c.sortie_contient.empty() ? "" : c.sortie_contient[0]);
  } else {
    for (const auto& texte : c.sortie_contient) EXPECT_NE(r.sortie.find(texte), std::string::npos) << texte;
  }
  if (c.erreur_contient.empty()) {
    EXPECT_EQ(r.erreurs, "");
  } else {
    EXPECT_TRUE(r.erreurs.starts_with("egyptiens : ")) << r.erreurs;
    EXPECT_NE(r.erreurs.find(c.erreur_contient), std::string::npos) << r.erreurs;
    // The first line end must also be the last character, which makes the message exactly one
    // line. On an empty text both sides would equal npos, so a missing message is caught by the
    // prefix check above, not here.
    EXPECT_EQ(r.erreurs.find('\n'), r.erreurs.size() - 1) << r.erreurs;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LigneDeCommande,
    ::testing::Values(
        Cas{"version", {"--version"}, 0, {"egyptiens " EGYPTIENS_VERSION "\n"}, ""},
        Cas{"aide",
            {"--help"},
            0,
            {"Usage : egyptiens [--reprise FICHIER] [--sortie FICHIER] [--fils N]\n        egyptiens [OPTIONS] P/Q [N]\n",
             "une par ligne", "    egyptiens < reponses.txt\n",
             "Ctrl-C arrête le calcul en cours et le dialogue continue", "(statut 1)",
             "  --reprise FICHIER  garde dans FICHIER", "    egyptiens 4/5 3 ", "  --compter ", "  --tous-ordres "},
            ""},
        Cas{"argument_inconnu", {"--aide"}, 2, {}, "option inconnue : --aide"},
        Cas{"fraction_vide", {""}, 2, {}, "fraction illisible"},
        Cas{"fraction_illisible", {"x/3"}, 2, {}, "fraction illisible : « x/3 »"},
        Cas{"fraction_nulle", {"0/3", "2"}, 2, {}, "fraction illisible"},
        Cas{"ordre_un", {"1/2", "1"}, 2, {}, "N : "},
        Cas{"option_courte_inconnue", {"1/2", "-x1"}, 2, {}, "option inconnue : -x1 ("},
        Cas{"fraction_negative", {"-1/2", "3"}, 2, {}, "fraction négative : « -1/2 » (une fraction négative n'a pas de développement"},
        Cas{"fraction_negative_apres_option", {"--fils", "5", "-1/2", "3"}, 2, {}, "fraction négative : « -1/2 »"},
        Cas{"entier_negatif", {"-3"}, 2, {}, "fraction négative : « -3 »"},
        Cas{"fraction_negative_apres_tirets", {"--", "-1/2"}, 2, {}, "fraction négative : « -1/2 »"},
        Cas{"tiret_seul_apres_tirets", {"--", "-x"}, 2, {}, "fraction illisible : « -x »"},
        Cas{"ordre_negatif", {"1/2", "-3"}, 2, {}, "ordre illisible : « -3 »"},
        Cas{"negatif_en_trop", {"1/2", "3", "-4/5"}, 2, {}, "argument en trop : -4/5 ("},
        Cas{"argument_en_trop", {"--help", "--version"}, 2, {}, "argument en trop : --version"},
        Cas{"positionnel_en_trop", {"1/2", "3", "4"}, 2, {}, "argument en trop : 4"},
        Cas{"reprise_sans_fichier", {"--reprise"}, 2, {}, "--reprise attend un nom de fichier"},
        Cas{"reprise_fichier_vide", {"--reprise", ""}, 2, {}, "--reprise attend un nom de fichier"},
        Cas{"type_faux", {"--type", "3", "1/2", "3"}, 2, {}, "--type : "},
        Cas{"type_sans_valeur", {"1/2", "--type"}, 2, {}, "--type attend une valeur"},
        Cas{"parite_fausse", {"--parite", "rouge", "1/2"}, 2, {}, "--parite attend impaire ou paire, pas : rouge"},
        Cas{"minimum_negatif", {"--minimum", "-1", "1/2", "3"}, 2, {}, "--minimum attend un entier positif"},
        Cas{"maximum_sous_le_minimum", {"--minimum", "5", "--maximum", "4", "1/2", "3"}, 2, {}, "--maximum : "},
        Cas{"intervalle_hors_ordre_0", {"--ordre-min", "3", "1/2", "3"}, 2, {}, "--ordre-min : "},
        Cas{"intervalle_vide", {"--ordre-min", "5", "--ordre-max", "3", "1/2"}, 2, {}, "--ordre-max : "},
        Cas{"premieres_nulle", {"--premieres", "0", "1/2", "3"}, 2, {}, "--premieres attend"},
        Cas{"premieres_et_compter", {"--premieres", "2", "--compter", "1/2", "3"}, 2, {}, "s'excluent"},
        Cas{"fils_trop", {"--fils", "100000"}, 2, {}, "--fils : "},
        Cas{"tous_ordres_sans_compter", {"--tous-ordres", "--maximum", "9", "1"}, 2, {}, "il va avec --compter"},
        Cas{"tous_ordres_sans_maximum", {"--compter", "--tous-ordres", "1"}, 2, {}, "--maximum : compter chaque ordre demande un maximum"},
        Cas{"tous_ordres_et_un_ordre", {"--compter", "--tous-ordres", "--maximum", "9", "1", "3"}, 2, {}, "N : "},
        Cas{"tous_ordres_et_reprise", {"--reprise", "f", "--compter", "--tous-ordres", "--maximum", "9", "1"}, 2, {},
            "sans --reprise"},
        Cas{"option_sans_fraction", {"--type", "2"}, 2, {}, "--type demande une fraction P/Q"},
        Cas{"precision_sans_estimer", {"--precision", "1", "1/2", "3"}, 2, {}, "--precision ne sert qu'avec --estimer"},
        Cas{"graine_sans_estimer", {"--compter", "--graine", "3", "1/2", "3"}, 2, {}, "--graine ne sert qu'avec"},
        Cas{"estimer_et_compter", {"--estimer", "--compter", "1/2", "3"}, 2, {}, "--compter et --estimer s'excluent"},
        Cas{"estimer_et_reprise", {"--estimer", "--reprise", "f", "1/2", "3"}, 2, {}, "--reprise et --estimer"},
        Cas{"estimer_sans_ordre", {"--estimer", "1/2"}, 2, {}, "N : l'estimation demande un ordre"},
        Cas{"precision_nulle", {"--estimer", "--precision", "0", "1/2", "3"}, 2, {}, "--precision attend"},
        Cas{"precision_illisible", {"--estimer", "--precision", "1%", "1/2", "3"}, 2, {}, "--precision attend"},
        Cas{"duree_illisible", {"--estimer", "--duree", "2min", "1/2", "3"}, 2, {}, "--duree attend"},
        Cas{"sondes_nulles", {"--estimer", "--sondes", "0", "1/2", "3"}, 2, {}, "--sondes attend"},
        Cas{"prefixe_vide", {"--prefixe", "", "1/2", "3"}, 2, {}, "--prefixe attend x1,x2,...,xk"},
        Cas{"prefixe_terme_vide", {"--prefixe", "2,,3", "1/2", "3"}, 2, {}, "--prefixe attend"},
        Cas{"prefixe_terme_nul", {"--prefixe", "0,3", "1/2", "3"}, 2, {}, "--prefixe attend"},
        Cas{"prefixe_intervalle_avant_la_fin", {"--prefixe", "2..3,4", "1/2", "3"}, 2, {}, "--prefixe attend"},
        Cas{"prefixe_intervalle_sans_bornes", {"--prefixe", "2,..", "1/2", "3"}, 2, {}, "--prefixe attend"},
        Cas{"prefixe_illisible", {"--prefixe", "2;3", "1/2", "3"}, 2, {}, "pas : 2;3"},
        Cas{"plan_nul", {"--plan", "0", "1/2", "3"}, 2, {}, "--plan attend un nombre de secondes"},
        Cas{"plan_et_compter", {"--plan", "10", "--compter", "1/2", "3"}, 2, {}, "--compter et --plan s'excluent"},
        Cas{"plan_et_estimer", {"--plan", "10", "--estimer", "1/2", "3"}, 2, {}, "--estimer et --plan s'excluent"},
        Cas{"plan_sans_ordre", {"--plan", "10", "1/2"}, 2, {}, "N : le plan demande un ordre"},
        Cas{"graine_seule", {"--graine", "3", "1/2", "3"}, 2, {}, "--graine ne sert qu'avec --estimer ou --plan"}),
    [](const auto& info) { return std::string(info.param.nom); });

// One calculation from the command line: exactly its output, its status and
// the one line of standard error where there is no expansion and a reason.
struct Calcul {
  const char* nom;
  std::vector<std::string> arguments;
  int statut;
  std::string sortie;
  // Despite the name, this is compared whole, between the prefix "egyptiens : " and a line end.
  // Empty means that standard error must stay empty, even when the status is 1.
  std::string erreur_contient;
};

void PrintTo(const Calcul& c, std::ostream* os) { *os << c.nom; }

class CalculEnLigne : public ::testing::TestWithParam<Calcul> {};

TEST_P(CalculEnLigne, DonneesSeulement) {
  const Calcul& c = GetParam();
  const Resultat r = executer("", c.arguments);
  EXPECT_EQ(r.statut, c.statut);
  EXPECT_EQ(r.sortie, c.sortie);
  if (c.erreur_contient.empty())
    EXPECT_EQ(r.erreurs, "");
  else
    EXPECT_EQ(r.erreurs, "egyptiens : " + c.erreur_contient + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CalculEnLigne,
    ::testing::Values(
        Calcul{"liste", {"4/5", "3"}, 0, "2 5 10\n2 4 20\n", ""},
        Calcul{"entier_seul", {"2", "3"}, 0, "1 2 2\n", ""},
        Calcul{"fraction_reduite", {"--type", "2", "2/4", "3"}, 0, "4 6 12\n4 5 20\n3 10 15\n3 9 18\n3 8 24\n3 7 42\n", ""},
        Calcul{"premieres", {"--premieres", "2", "1/1", "5"}, 0, "5 5 5 5 5\n4 4 6 6 6\n", ""},
        Calcul{"plus_petit_ordre", {"--parite", "impaire", "2/3"}, 0, "3 3\n", ""},
        Calcul{"compter", {"--compter", "1", "4"}, 0, "14\n", ""},
        Calcul{"compter_plus_petit_ordre", {"--compter", "1/1", "0"}, 0, "2 1\n", ""},
        Calcul{"compter_aucun", {"--compter", "--maximum", "3", "1", "4"}, 1, "0\n", ""},
        Calcul{"aucun", {"--maximum", "3", "1", "4"}, 1, "", ""},
        Calcul{"trop_grand", {"5", "3"}, 1, "", "P/Q est trop grand pour cet ordre"},
        Calcul{"maximum_trop_petit", {"--type", "2", "--maximum", "3", "1", "4"}, 1, "",
               "le maximum est trop petit pour cet ordre"},
        Calcul{"impossible", {"--parite", "impaire", "1/2"}, 1, "", "impossible dans ce cas (parité impaire et Q pair)"},
        Calcul{"hors_intervalle", {"--ordre-max", "4", "--compter", "5"}, 1, "", "pas de possibilité dans ce cas"},
        // Orders whose arrays would not fit, ruled out by the checks that
        // need none: no expansion, not a limit. Distinct terms from 1 sum
        // to about 21 in 10^9 terms, 46 in 10^20.
        Calcul{"trop_grand_hors_memoire", {"--compter", "--type", "2", "1000000/1", "1000000000"}, 1, "0\n",
               "P/Q est trop grand pour cet ordre"},
        Calcul{"trop_grand_hors_des_mots", {"--type", "2", "47", "99999999999999999999"}, 1, "",
               "P/Q est trop grand pour cet ordre"},
        Calcul{"maximum_trop_petit_hors_memoire", {"--compter", "--type", "2", "--maximum", "5", "1/2", "1000000000"},
               1, "0\n", "le maximum est trop petit pour cet ordre"},
        Calcul{"parite_hors_memoire", {"--compter", "--parite", "impaire", "1/2", "1000000000"}, 1, "0\n", ""},
        Calcul{"trop_de_termes_hors_memoire", {"--maximum", "5", "1/2", "1000000000"}, 1, "", ""},
        Calcul{"plus_petit_ordre_hors_memoire", {"--compter", "--type", "2", "--ordre-max", "99999999999999999999", "47"},
               1, "", "pas de possibilité dans ce cas"},
        Calcul{"tous_ordres", {"--compter", "--tous-ordres", "--type", "2", "--maximum", "24", "1"}, 0,
               "3 1\n4 5\n5 5\n6 12\n7 7\n8 7\n9 2\n10 1\n", ""},
        Calcul{"tous_ordres_entre", {"--compter", "--tous-ordres", "--maximum", "10", "--ordre-min", "4",
                                     "--ordre-max", "6", "1"}, 0, "4 6\n5 11\n6 12\n", ""},
        Calcul{"tous_ordres_ordre_0", {"--compter", "--tous-ordres", "--maximum", "6", "1", "0"}, 0,
               "2 1\n3 3\n4 4\n5 3\n6 1\n", ""},
        Calcul{"tous_ordres_aucun", {"--compter", "--tous-ordres", "--type", "2", "--maximum", "5", "1"}, 1, "", ""},
        Calcul{"prefixe", {"--prefixe", "2,3", "1", "4"}, 0, "2 3 12 12\n2 3 10 15\n2 3 9 18\n2 3 8 24\n2 3 7 42\n", ""},
        Calcul{"prefixe_intervalle_compte", {"--compter", "--prefixe", "2,4..6", "1", "5"}, 0, "49\n", ""},
        Calcul{"prefixe_dernier_terme", {"--prefixe", "2,3,6", "1", "3"}, 0, "2 3 6\n", ""},
        Calcul{"prefixe_plus_petit_ordre", {"--compter", "--prefixe", "2,3", "1", "0"}, 0, "3 1\n", ""},
        Calcul{"prefixe_plus_petit_ordre_plus_loin", {"--type", "2", "--prefixe", "2,4", "1"}, 0,
               "2 4 6 12\n2 4 5 20\n", ""},
        Calcul{"prefixe_trop_long", {"--compter", "--prefixe", "2,3,7,42", "1", "3"}, 1, "0\n",
               "le préfixe a 4 termes, plus que l'ordre 3"},
        Calcul{"prefixe_decroissant", {"--prefixe", "3,2", "1", "4"}, 1, "",
               "x2 = 2 est plus petit que x1 = 3 (Type 1 : x1 <= x2 <= ...)"},
        Calcul{"prefixe_type_2", {"--type", "2", "--prefixe", "3,3", "1", "5"}, 1, "",
               "x2 = 3 ne dépasse pas x1 = 3 (Type 2 : x1 < x2 < ...)"},
        Calcul{"prefixe_parite", {"--parite", "impaire", "--prefixe", "3,4", "1", "5"}, 1, "",
               "x2 = 4 est pair (dénominateurs impairs)"},
        Calcul{"prefixe_minimum", {"--minimum", "3", "--prefixe", "2", "1", "5"}, 1, "", "x1 = 2 est sous le minimum 3"},
        Calcul{"prefixe_maximum", {"--maximum", "10", "--prefixe", "3,11", "1", "5"}, 1, "",
               "x2 = 11 dépasse le maximum 10"},
        Calcul{"prefixe_depasse", {"--prefixe", "2,3,5", "1", "4"}, 1, "", "le préfixe dépasse P/Q"},
        Calcul{"prefixe_deja_fait", {"--prefixe", "2,3,6", "1", "4"}, 1, "",
               "le préfixe fait déjà P/Q, sans place pour x4"},
        Calcul{"prefixe_fixes_deja_faits", {"--prefixe", "2,2,3..", "1", "4"}, 1, "",
               "les termes fixés du préfixe font déjà P/Q, sans place pour x3"},
        Calcul{"prefixe_intervalle_vide", {"--prefixe", "4,2..3", "1", "4"}, 1, "",
               "x2 : aucune valeur permise de 4 à 3"},
        Calcul{"prefixe_dernier_pas_unitaire", {"--prefixe", "3,4,5", "1", "3"}, 1, "",
               "il reste 5/12 pour x3, qui n'est pas une fraction unitaire"},
        Calcul{"prefixe_dernier_hors_intervalle", {"--prefixe", "2,3,7..9", "1", "3"}, 1, "",
               "il reste 1/6 pour x3, hors de 7..9"},
        Calcul{"prefixe_reste_trop_grand", {"--compter", "--prefixe", "2,5", "1", "3"}, 1, "0\n",
               "après le préfixe, le reste 1/2 est trop grand pour les 2 termes qui restent, à partir de 5"},
        Calcul{"plan_prefixe_impossible", {"--plan", "10", "--prefixe", "3,2", "1", "4"}, 1, "",
               "x2 = 2 est plus petit que x1 = 3 (Type 1 : x1 <= x2 <= ...)"},
        Calcul{"plan_d_un_ordre_regle", {"--plan", "10", "5", "3"}, 1, "1.. 0\n",
               "plan : un seul morceau, compté sans recherche (P/Q est trop grand pour cet ordre)"},
        Calcul{"estimer_trop_grand", {"--estimer", "5", "3"}, 1, "0 0\n0 0\n",
               "compte exact, sans sondage (P/Q est trop grand pour cet ordre)"},
        Calcul{"estimer_trop_grand_hors_memoire", {"--estimer", "--type", "2", "1000000/1", "1000000000"}, 1,
               "0 0\n0 0\n", "compte exact, sans sondage (P/Q est trop grand pour cet ordre)"},
        Calcul{"plan_trop_grand_hors_memoire", {"--plan", "10", "--type", "2", "47", "99999999999999999999"}, 1,
               "1.. 0\n", "plan : un seul morceau, compté sans recherche (P/Q est trop grand pour cet ordre)"},
        Calcul{"estimer_somme_maximale", {"--estimer", "--parite", "paire", "1", "2"}, 0, "1 0\n0 0\n",
               "compte exact, sans sondage"}),
    [](const auto& info) { return std::string(info.param.nom); });

// A calculation a limit keeps from its end is no count: nothing on standard
// output (not "0"), status 3, and the reason, whatever the form asked. 3/4
// has expansions of every order from 2.
struct Limite {
  const char* nom;
  std::vector<std::string> arguments;
  std::string raison;  // the end of the one line of standard error
  std::size_t memoire = memoire_des_tests;
};

void PrintTo(const Limite& l, std::ostream* os) { *os << l.nom; }

class CalculIncalculable : public ::testing::TestWithParam<Limite> {};

TEST_P(CalculIncalculable, NiCompteNiAucun) {
  const Limite& l = GetParam();
  if (l.memoire != memoire_des_tests && !memoire_limitable) GTEST_SKIP() << "no rlimit under AddressSanitizer";
  const Resultat r = executer("", l.arguments, l.memoire);
  EXPECT_EQ(r.statut, 3);
  EXPECT_EQ(r.sortie, "");
  EXPECT_TRUE(r.erreurs.starts_with("egyptiens : ") && r.erreurs.ends_with(l.raison + "\n")) << r.erreurs;
  EXPECT_EQ(std::count(r.erreurs.begin(), r.erreurs.end(), '\n'), 1) << r.erreurs;
}

const std::string tableaux = " est trop grand : ses tableaux ne tiennent pas en mémoire";

INSTANTIATE_TEST_SUITE_P(
    Table, CalculIncalculable,
    ::testing::Values(
        Limite{"compte", {"--compter", "3/4", "1000000000000"}, "l'ordre 1000000000000" + tableaux},
        Limite{"liste", {"3/4", "1000000000000"}, "l'ordre 1000000000000" + tableaux},
        Limite{"ordre_hors_des_mots", {"--compter", "1/2", "99999999999999999999"},
               "l'ordre 99999999999999999999" + tableaux},
        Limite{"plus_petit_ordre_depuis", {"--compter", "--ordre-min", "1000000000000", "3/4"},
               "l'ordre 1000000000000" + tableaux},
        Limite{"plus_petit_ordre_liste", {"--ordre-min", "1000000000000", "3/4", "0"},
               "l'ordre 1000000000000" + tableaux},
        // The first order whose distinct terms from 1/2 on reach 40 is past
        // 10^17: the search stops at the first one past the memory.
        Limite{"plus_petit_ordre_choisi", {"--compter", "--type", "2", "--minimum", "2", "40"}, tableaux,
               std::size_t{256} << 20},
        Limite{"sous_une_limite", {"--compter", "1/1", "3000000"}, "l'ordre 3000000" + tableaux, std::size_t{256} << 20},
        // The dynamic programme's partial sums of 1 in distinct terms up to
        // 600 pass what 256 MiB leave them.
        Limite{"tous_ordres_trop_de_denominateurs", {"--compter", "--tous-ordres", "--maximum", "1000000", "1"},
               "le maximum 1000000 laisse trop de dénominateurs pour compter chaque ordre"},
        Limite{"tous_ordres_sous_une_limite", {"--compter", "--tous-ordres", "--type", "2", "--maximum", "600", "1"},
               "Mo) : ses sommes partielles n'y tiennent pas", std::size_t{256} << 20},
        Limite{"estimation", {"--estimer", "3/4", "1000000000000"}, "l'ordre 1000000000000" + tableaux}),
    [](const auto& info) { return std::string(info.param.nom); });

// --estimer: two lines of integers, the count and its standard error, the
// CPU time and its own; the same with the same seed on other threads; a
// French sentence on standard error.
TEST(EstimerEnLigne, DeuxLignesDEntiers) {
  const std::vector<std::string> arguments = {"--estimer", "--sondes", "3000", "--graine", "5", "1/1", "6"};
  const Resultat r = executer("", arguments);
  EXPECT_EQ(r.statut, 0);
  std::istringstream in(r.sortie);
  double nombre = 0, erreur = 0, secondes = -1, erreur_secondes = -1;
  std::string reste;
  in >> nombre >> erreur >> secondes >> erreur_secondes >> std::ws;
  std::getline(in, reste, '\0');
  EXPECT_TRUE(in.eof() && reste.empty()) << r.sortie;
  EXPECT_EQ(r.sortie.find_first_not_of("0123456789 \n"), std::string::npos) << r.sortie;
  EXPECT_EQ(std::count(r.sortie.begin(), r.sortie.end(), '\n'), 2) << r.sortie;
  EXPECT_GT(nombre, 3462 - 4 * erreur);
  EXPECT_LT(nombre, 3462 + 4 * erreur);
  EXPECT_GE(secondes, 0);
  EXPECT_TRUE(r.erreurs.starts_with("egyptiens : estimation : ")) << r.erreurs;
  std::vector<std::string> un_fil = arguments;
  un_fil.insert(un_fil.begin(), {"--fils", "1"});
  const Resultat u = executer("", un_fil);
  EXPECT_EQ(u.sortie.substr(0, u.sortie.find('\n')), r.sortie.substr(0, r.sortie.find('\n')));
}

// SIGINT during the probes: what they have reached is written, status 130.
// The signal waits for the status line, which shows once the probes run.
TEST(EstimerEnLigne, SigintDonneCeQuiEstAcquis) {
  const FichierEntree entree("");
  Pseudoterminal terminal;
  int lecture = -1;
  const pid_t pid =
      lancer(entree.chemin(), terminal.chemin(), false, lecture, nullptr, {"--estimer", "--duree", "3600", "1/1", "9"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(terminal.attendre("  ... estimation : ", pid)) << "no status line: " << terminal.tout();
  kill(pid, SIGINT);
  std::string lu;
  char c;
  while (read(lecture, &c, 1) == 1) lu += c;
  close(lecture);
  int etat = 0;
  ASSERT_EQ(waitpid(pid, &etat, 0), pid);
  EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 130) << etat;
  EXPECT_EQ(std::count(lu.begin(), lu.end(), '\n'), 2) << lu;
  EXPECT_EQ(lu.find_first_not_of("0123456789 \n"), std::string::npos) << lu;
  EXPECT_NE(terminal.tout().find("egyptiens : estimation interrompue : "), std::string::npos) << terminal.tout();
}

// --prefixe against the whole calculation filtered: random small
// calculations of a given order, each listed and counted under prefixes
// taken from its own expansions (some cut short, some with their last term
// made a range, a.., ..b or a..b) and under others that begin none.
TEST(PrefixeEnLigne, CommeLeCalculEntierFiltre) {
  const unsigned graine = 20270104;
  std::mt19937 alea(graine);
  const auto tirage = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea); };
  for (int cas = 0; cas < 30; ++cas) {
    const int n = tirage(2, 4), Q = tirage(1, 25), P = tirage(1, n == 2 ? 2 * Q : Q + 3);
    std::vector<std::string> options = {"--type", std::to_string(tirage(1, 2))};
    if (const int parite = tirage(0, 2)) options.insert(options.end(), {"--parite", parite == 1 ? "impaire" : "paire"});
    if (tirage(0, 1)) options.insert(options.end(), {"--minimum", std::to_string(tirage(1, 8))});
    if (tirage(0, 1)) options.insert(options.end(), {"--maximum", std::to_string(tirage(8, 90))});
    options.insert(options.end(), {std::to_string(P) + "/" + std::to_string(Q), std::to_string(n)});
    const std::string tout = executer("", options).sortie;
    std::vector<std::vector<long>> lignes;
    std::istringstream in(tout);
    for (std::string ligne; std::getline(in, ligne);) {
      std::istringstream mots(ligne);
      lignes.emplace_back(std::istream_iterator<long>(mots), std::istream_iterator<long>());
    }
    for (int essai = 0; essai < 4; ++essai) {
      // x1 ... x(k-1) fixed, xk from bas to haut (0: no end).
      std::vector<long> fixes;
      long bas = tirage(1, 12), haut = bas;
      if (!lignes.empty() && essai < 3) {
        const std::vector<long>& x = lignes[static_cast<std::size_t>(tirage(0, static_cast<int>(lignes.size()) - 1))];
        const int k = tirage(1, n);
        fixes.assign(x.begin(), x.begin() + k - 1);
        bas = haut = x[static_cast<std::size_t>(k - 1)];
      }
      const int forme = tirage(0, 3);
      if (forme == 1) haut = 0;
      if (forme == 2) bas = 0;
      if (forme == 3) haut += tirage(0, 5);
      std::string texte;
      for (const long f : fixes) texte += std::to_string(f) + ",";
      texte += bas == haut ? std::to_string(bas)
                           : (bas != 0 ? std::to_string(bas) : "") + ".." + (haut != 0 ? std::to_string(haut) : "");
      std::string attendu;
      std::size_t nombre = 0;
      for (const std::vector<long>& x : lignes) {
        if (!std::equal(fixes.begin(), fixes.end(), x.begin())) continue;
        const long dernier = x[fixes.size()];
        if ((bas != 0 && dernier < bas) || (haut != 0 && dernier > haut)) continue;
        ++nombre;
        for (std::size_t j = 0; j < x.size(); ++j) attendu += (j ? " " : "") + std::to_string(x[j]);
        attendu += '\n';
      }
      SCOPED_TRACE("graine " + std::to_string(graine) + ", cas " + std::to_string(cas) + ", --prefixe " + texte +
                   " " + options[options.size() - 2] + " " + options.back());
      std::vector<std::string> avec = {"--prefixe", texte};
      avec.insert(avec.end(), options.begin(), options.end());
      const Resultat l = executer("", avec);
      EXPECT_EQ(l.sortie, attendu);
      EXPECT_EQ(l.statut, nombre == 0 ? 1 : 0);
      avec.insert(avec.begin(), "--compter");
      EXPECT_EQ(executer("", avec).sortie, std::to_string(nombre) + "\n");
    }
  }
}

// --plan: its pieces, run one by one with --prefixe, list every expansion
// of the whole exactly once, whatever the options and under a prefix of its
// own; each line is "PREFIXE SECONDES". The limit is a share of the whole's
// cost, which a plan with no limit to speak of gives as its one piece, so
// that the tree is cut into about as many pieces on a fast machine as under
// a sanitizer.
struct Decoupe {
  const char* nom;
  std::vector<std::string> calcul;  // options, fraction, order
  int morceaux;                     // about as many wanted
};

void PrintTo(const Decoupe& d, std::ostream* os) { *os << d.nom; }

class PlanEnLigne : public ::testing::TestWithParam<Decoupe> {};

std::vector<std::string> lignes_triees(const std::string& texte) {
  std::vector<std::string> lignes;
  std::istringstream in(texte);
  for (std::string l; std::getline(in, l);) lignes.push_back(l);
  std::sort(lignes.begin(), lignes.end());
  return lignes;
}

TEST_P(PlanEnLigne, LesMorceauxCouvrentToutUneFois) {
  const Decoupe& c = GetParam();
  std::vector<std::string> plan = {"--plan", "1000000"};
  plan.insert(plan.end(), c.calcul.begin(), c.calcul.end());
  const Resultat entier = executer("", plan);
  ASSERT_EQ(std::count(entier.sortie.begin(), entier.sortie.end(), '\n'), 1) << entier.sortie;
  const double cout = std::stod(entier.sortie.substr(entier.sortie.find(' ') + 1));
  plan[1] = std::to_string(std::max(cout, 1e-3) / c.morceaux);
  ASSERT_NE(plan[1], "0.000000");
  const Resultat p = executer("", plan);
  ASSERT_EQ(p.statut, 0) << p.erreurs;
  EXPECT_TRUE(p.erreurs.starts_with("egyptiens : plan : ")) << p.erreurs;
  // The calculation without its own prefix: the pieces carry it.
  std::vector<std::string> sans_prefixe;
  for (std::size_t j = 0; j < c.calcul.size(); ++j) {
    if (c.calcul[j] == "--prefixe") {
      ++j;
      continue;
    }
    sans_prefixe.push_back(c.calcul[j]);
  }
  std::string union_des_morceaux;
  std::size_t morceaux = 0;
  std::istringstream in(p.sortie);
  for (std::string ligne; std::getline(in, ligne); ++morceaux) {
    const std::size_t blanc = ligne.find(' ');
    ASSERT_NE(blanc, std::string::npos) << ligne;
    const std::string secondes = ligne.substr(blanc + 1);
    EXPECT_EQ(secondes.find_first_not_of("0123456789."), std::string::npos) << ligne;
    std::vector<std::string> morceau = {"--prefixe", ligne.substr(0, blanc)};
    morceau.insert(morceau.end(), sans_prefixe.begin(), sans_prefixe.end());
    const Resultat m = executer("", morceau);
    EXPECT_TRUE(m.statut == 0 || m.statut == 1) << ligne << " : " << m.erreurs;
    union_des_morceaux += m.sortie;
  }
  EXPECT_GT(morceaux, 1u) << p.sortie;
  const std::string tout = executer("", c.calcul).sortie;
  EXPECT_FALSE(tout.empty());
  EXPECT_EQ(lignes_triees(union_des_morceaux), lignes_triees(tout));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlanEnLigne,
    ::testing::Values(Decoupe{"un_ordre_6", {"1/1", "6"}, 30},
                      Decoupe{"type_2_ordre_6", {"--type", "2", "1/1", "6"}, 30},
                      Decoupe{"impairs_type_2_ordre_9", {"--type", "2", "--parite", "impaire", "1/1", "9"}, 20},
                      Decoupe{"maximum", {"--maximum", "200", "3/7", "5"}, 30},
                      Decoupe{"pairs_minimum", {"--parite", "paire", "--minimum", "4", "1/1", "8"}, 20},
                      Decoupe{"sous_un_prefixe", {"--prefixe", "2,3..", "1/1", "6"}, 20}),
    [](const auto& info) { return std::string(info.param.nom); });

// --sortie FICHIER: what would go to standard output goes to the file,
// opened by the program itself, which then sees its write errors (under
// mpirun, which forwards standard output and drops them): status 1 and the
// reason naming the file, as on standard output.
struct VersFichier {
  const char* nom;
  std::string fichier;  // "" for a file of the test's own
  std::vector<std::string> arguments;
  std::string reponses;
  int statut;
  std::string erreur;  // standard error, whole
};

void PrintTo(const VersFichier& v, std::ostream* os) { *os << v.nom; }

class SortieVersUnFichier : public ::testing::TestWithParam<VersFichier> {};

TEST_P(SortieVersUnFichier, LeProgrammeLEcritEtVoitSesErreurs) {
  const VersFichier& v = GetParam();
  const FichierEntree propre("ancien contenu, à remplacer\n");
  const std::string fichier = v.fichier.empty() ? std::string(propre.chemin()) : v.fichier;
  std::vector<std::string> arguments = {"--sortie", fichier};
  arguments.insert(arguments.end(), v.arguments.begin(), v.arguments.end());
  const Resultat r = executer(v.reponses, arguments);
  EXPECT_EQ(r.statut, v.statut);
  EXPECT_EQ(r.sortie, "");
  EXPECT_EQ(r.erreurs, v.erreur);
  // The test's file holds what the same run writes to standard output.
  if (v.fichier.empty()) {
    EXPECT_EQ(lire_fichier(propre.chemin()), executer(v.reponses, v.arguments).sortie);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SortieVersUnFichier,
    ::testing::Values(
        VersFichier{"liste", "", {"4/5", "3"}, "", 0, ""},
        VersFichier{"compte", "", {"--compter", "1/1", "6"}, "", 0, ""},
        VersFichier{"dialogue", "", {}, "0\n2\n3\n4\n1\n0\n0\n0\n0\n0\n", 0, ""},
        VersFichier{"disque_plein", "/dev/full", {"1/1", "6"}, "", 1,
                    "egyptiens : écriture impossible sur /dev/full : plus de place sur le disque\n"},
        VersFichier{"dossier", "/tmp", {"1/1", "6"}, "", 1, "egyptiens : sortie impossible vers /tmp : c'est un dossier\n"}),
    [](const auto& info) { return std::string(info.param.nom); });

// The dialogue's solution lines, "N  :  x1  |  ...  |  xn  |   ", as the
// command line writes them.
std::string lignes_du_dialogue(const std::string& sortie) {
  std::istringstream in(sortie);
  std::string ligne, lignes;
  while (std::getline(in, ligne)) {
    const std::size_t deux_points = ligne.find("  :  ");
    // Keeps a line only when everything before the first "  :  " is digits, which drops the
    // questions, headings and banner.
    if (deux_points == std::string::npos || ligne.find_first_not_of("0123456789") != deux_points) continue;
    std::string reste = ligne.substr(deux_points + 5);
    // Each pass cuts one denominator and its five-character separator. The last separator leaves a
    // single space, which marks the end of the expansion: "12  :  3  |  4  |   " gives "3", then
    // "4" with " " left over, hence "3 4\n".
    for (std::size_t barre; (barre = reste.find("  |  ")) != std::string::npos;) {
      lignes += reste.substr(0, barre);
      reste = reste.substr(barre + 5);
      lignes += reste == " " ? '\n' : ' ';
    }
  }
  return lignes;
}

// Random small calculations, each through the dialogue (K = 0, on one thread
// or all) and through the command line, listed and counted.
TEST(LigneDeCommandeEtDialogue, MemesDeveloppementsMemeOrdre) {
  // The seed is fixed, but the standard leaves the results of uniform_int_distribution to the
  // library, so another platform may draw other cases. The trace below therefore records the
  // answers themselves.
  const unsigned graine = 20261219;
  std::mt19937 alea(graine);
  const auto tirage = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea); };
  for (int cas = 0; cas < 40; ++cas) {
    const int ordres[] = {0, 2, 3, 4};
    // Declarators are evaluated left to right, so P can depend on n and Q. In order 2 it goes up
    // to 2Q, the largest sum two terms can reach (1/1 + 1/1).
    const int n = ordres[tirage(0, 3)], Q = tirage(1, 30), P = tirage(1, n == 2 ? 2 * Q : Q + 3);
    const int type = tirage(1, 2), parite = tirage(0, 2);
    const int m = tirage(0, 1) ? tirage(1, 10) : 0;
    // Drawn from m upwards, because a maximum below the minimum is a usage error on the command
    // line. Order 4 always gets a maximum, which bounds its search.
    const int M = n == 4 || tirage(0, 1) ? tirage(std::max(m, 1), 80) : 0;
    const int minn = n == 0 && tirage(0, 1) ? 3 : 0;
    std::ostringstream reponses;
    reponses << "0\n" << n << '\n' << P << '\n' << Q << '\n' << type << '\n' << parite << '\n' << m << '\n' << M << '\n';
    // The dialogue asks for the order range only after order 0, so these two answers must be left
    // out otherwise or every later answer would shift to the wrong question.
    if (n == 0) reponses << minn << "\n5\n";
    reponses << "0\n0\n";
    std::vector<std::string> options = {"--type", std::to_string(type), "--minimum", std::to_string(m),
                                        "--maximum", std::to_string(M)};
    // Parity 0 has no word on the command line, so the option is omitted. The order range is
    // likewise passed only with order 0, since it is refused with a given order.
    if (parite != 0) options.insert(options.end(), {"--parite", parite == 1 ? "impaire" : "paire"});
    if (n == 0) options.insert(options.end(), {"--ordre-min", std::to_string(minn), "--ordre-max", "5"});
    std::vector<std::string> dialogue_fils;
    if (cas % 2) dialogue_fils = {"--fils", "1"};
    const std::string fraction = std::to_string(P) + "/" + std::to_string(Q);
    SCOPED_TRACE("graine " + std::to_string(graine) + ", cas " + std::to_string(cas) + " : " + reponses.str());

    const std::string attendu = lignes_du_dialogue(executer(reponses.str(), dialogue_fils).sortie);
    std::vector<std::string> liste = options, compte = options;
    liste.insert(liste.end(), {fraction, std::to_string(n)});
    compte.insert(compte.end(), {"--compter", fraction, std::to_string(n)});
    const Resultat l = executer("", liste), c = executer("", compte);
    EXPECT_EQ(l.sortie, attendu);
    EXPECT_EQ(l.statut, attendu.empty() ? 1 : 0);
    const std::size_t nombre = static_cast<std::size_t>(std::count(attendu.begin(), attendu.end(), '\n'));
    std::string compte_attendu = std::to_string(nombre) + "\n";
    // With order 0 and no expansion there is no smallest order to report, so nothing is expected,
    // whereas a fixed order still prints "0".
    if (n == 0 && nombre == 0) {
      compte_attendu.clear();
    } else if (n == 0) {
      // "ORDRE NOMBRE", the order being the length of a line.
      const std::string premiere = attendu.substr(0, attendu.find('\n'));
      // A line of n denominators holds n - 1 spaces: "3 3" alone gives order 2 and count 1, hence
      // "2 1\n".
      compte_attendu = std::to_string(std::count(premiere.begin(), premiere.end(), ' ') + 1) + " " + compte_attendu;
    }
    EXPECT_EQ(c.sortie, compte_attendu);
  }
}

// A reader that takes three lines and leaves (| head -3) ends the search at
// once without a word; SIGINT after the first line ends it with status 130,
// SIGTERM (timeout, a batch system) and SIGHUP with 143 and 129, standard
// output ending at a whole line, in the dialogue too: a line cut short would
// read as a shorter expansion.
struct Arret {
  const char* nom;
  int signal;  // 0: the reader leaves
  int statut;
  bool dialogue;
};

void PrintTo(const Arret& a, std::ostream* os) { *os << a.nom; }

class ArretEnLigne : public ::testing::TestWithParam<Arret> {};

TEST_P(ArretEnLigne, FinAussitot) {
  const Arret& a = GetParam();
  const FichierEntree entree(a.dialogue ? "0\n9\n1\n1\n1\n0\n0\n0\n0\n0\n" : ""), erreurs("");
  int lecture = -1;
  const pid_t pid = lancer(entree.chemin(), erreurs.chemin(), false, lecture, nullptr,
                           a.dialogue ? std::vector<std::string>{} : std::vector<std::string>{"1/1", "9"});
  ASSERT_GT(pid, 0);
  // The dialogue's banner and questions come first.
  const int lignes = a.signal == 0 ? 3 : a.dialogue ? 100 : 1;
  std::string lu;
  char c;
  for (int vues = 0; vues < lignes && read(lecture, &c, 1) == 1;) {
    lu += c;
    vues += c == '\n';
  }
  ASSERT_EQ(std::count(lu.begin(), lu.end(), '\n'), lignes) << lu;
  if (a.signal == 0) {
    close(lecture);
  } else {
    kill(pid, a.signal);
    while (read(lecture, &c, 1) == 1) lu += c;
    close(lecture);
    EXPECT_EQ(lu.back(), '\n') << lu.substr(lu.size() - std::min<std::size_t>(lu.size(), 200));
  }
  int etat = 0;
  ASSERT_EQ(waitpid(pid, &etat, 0), pid);
  if (a.signal == 0)
    EXPECT_TRUE((WIFSIGNALED(etat) && WTERMSIG(etat) == SIGPIPE) || (WIFEXITED(etat) && WEXITSTATUS(etat) == 1)) << etat;
  else
    EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == a.statut) << etat;
  EXPECT_EQ(lire_fichier(erreurs.chemin()), "");
}

INSTANTIATE_TEST_SUITE_P(Table, ArretEnLigne,
                         ::testing::Values(Arret{"lecteur_qui_part", 0, 1, false}, Arret{"sigint", SIGINT, 130, false},
                                           Arret{"sigterm", SIGTERM, 143, false}, Arret{"sighup", SIGHUP, 129, false},
                                           Arret{"dialogue_sigterm", SIGTERM, 143, true},
                                           Arret{"dialogue_sighup", SIGHUP, 129, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A long factorisation (1/Q in order 2, Q a product of two primes of 35
// digits) stopped by a signal, once its child has begun to factor in its
// scratch directory under $TMPDIR: nothing is left there, whatever the
// signal, SIGKILL included (the child removes it when its parent has gone).
struct Signal {
  const char* nom;
  int signal;
  int statut;  // 128 + the signal, as the shell shows it
};

void PrintTo(const Signal& s, std::ostream* os) { *os << s.nom; }

class FactorisationArretee : public ::testing::TestWithParam<Signal> {};

TEST_P(FactorisationArretee, RienNeResteDansTmpdir) {
  std::string tmp = std::filesystem::temp_directory_path() / "arret-XXXXXX";
  ASSERT_NE(mkdtemp(tmp.data()), nullptr);
  const char* avant = getenv("TMPDIR");
  const std::string ancien = avant ? avant : "";
  setenv("TMPDIR", tmp.c_str(), 1);  // the child inherits it
  const FichierEntree entree(""), erreurs("");
  int lecture = -1;
  const pid_t pid = lancer(entree.chemin(), erreurs.chemin(), false, lecture, nullptr,
                           {"1/300000000000000000000000000000006080000000000000000000000000000005597", "2"});
  if (ancien.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", ancien.c_str(), 1);
  ASSERT_GT(pid, 0);
  // The child that factors shows it has set its handlers, among them the
  // one for its parent's end, by the sieve's file in its directory: before,
  // a parent killed has left nobody to remove the directory.
  const auto fichier_de_l_enfant = [&] {
    std::error_code e;
    for (auto f = std::filesystem::recursive_directory_iterator(tmp, e); !e && f != decltype(f)(); f.increment(e))
      if (f->is_regular_file(e)) return true;
    return false;
  };
  ASSERT_TRUE(attendre_dans(tmp, pid, fichier_de_l_enfant, true)) << "no child factoring";
  kill(pid, GetParam().signal);
  int etat = 0;
  ASSERT_EQ(waitpid(pid, &etat, 0), pid);
  close(lecture);
  EXPECT_EQ(WIFEXITED(etat) ? WEXITSTATUS(etat) : 128 + WTERMSIG(etat), GetParam().statut) << etat;
  EXPECT_TRUE(attendre_dans(tmp, -1, [&] { return std::filesystem::is_empty(tmp); }, true)) << "left under TMPDIR";
  std::filesystem::remove_all(tmp);
}

INSTANTIATE_TEST_SUITE_P(Table, FactorisationArretee,
                         ::testing::Values(Signal{"sigint", SIGINT, 130}, Signal{"sigterm", SIGTERM, 143},
                                           Signal{"sighup", SIGHUP, 129}, Signal{"sigkill", SIGKILL, 137}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace

}  // namespace egyptiens
