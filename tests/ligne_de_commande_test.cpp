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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "binaire.hpp"

namespace egyptiens {

namespace {

struct Cas {
  const char* nom;
  std::vector<std::string> arguments;
  int statut;
  std::vector<std::string> sortie_contient;  // the whole output when one text, nothing when none
  std::string erreur_contient;               // the only line of standard error, if any
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

class LigneDeCommande : public ::testing::TestWithParam<Cas> {};

const std::string reponses = "0\n2\n1\n2\n1\n0\n0\n0\n0\n0\n";

TEST_P(LigneDeCommande, RepondSansDialogue) {
  const Cas& c = GetParam();
  const Resultat r = executer(reponses, c.arguments);
  EXPECT_EQ(r.statut, c.statut);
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
        Cas{"option_sans_fraction", {"--type", "2"}, 2, {}, "--type demande une fraction P/Q"}),
    [](const auto& info) { return std::string(info.param.nom); });

// One calculation from the command line: exactly its output, its status and
// the one line of standard error where there is no expansion and a reason.
struct Calcul {
  const char* nom;
  std::vector<std::string> arguments;
  int statut;
  std::string sortie;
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
        Calcul{"tous_ordres", {"--compter", "--tous-ordres", "--type", "2", "--maximum", "24", "1"}, 0,
               "3 1\n4 5\n5 5\n6 12\n7 7\n8 7\n9 2\n10 1\n", ""},
        Calcul{"tous_ordres_entre", {"--compter", "--tous-ordres", "--maximum", "10", "--ordre-min", "4",
                                     "--ordre-max", "6", "1"}, 0, "4 6\n5 11\n6 12\n", ""},
        Calcul{"tous_ordres_ordre_0", {"--compter", "--tous-ordres", "--maximum", "6", "1", "0"}, 0,
               "2 1\n3 3\n4 4\n5 3\n6 1\n", ""},
        Calcul{"tous_ordres_aucun", {"--compter", "--tous-ordres", "--type", "2", "--maximum", "5", "1"}, 1, "", ""}),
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
               "Mo) : ses sommes partielles n'y tiennent pas", std::size_t{256} << 20}),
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
    if (deux_points == std::string::npos || ligne.find_first_not_of("0123456789") != deux_points) continue;
    std::string reste = ligne.substr(deux_points + 5);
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
  const unsigned graine = 20261219;
  std::mt19937 alea(graine);
  const auto tirage = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea); };
  for (int cas = 0; cas < 40; ++cas) {
    const int ordres[] = {0, 2, 3, 4};
    const int n = ordres[tirage(0, 3)], Q = tirage(1, 30), P = tirage(1, n == 2 ? 2 * Q : Q + 3);
    const int type = tirage(1, 2), parite = tirage(0, 2);
    const int m = tirage(0, 1) ? tirage(1, 10) : 0;
    const int M = n == 4 || tirage(0, 1) ? tirage(std::max(m, 1), 80) : 0;
    const int minn = n == 0 && tirage(0, 1) ? 3 : 0;
    std::ostringstream reponses;
    reponses << "0\n" << n << '\n' << P << '\n' << Q << '\n' << type << '\n' << parite << '\n' << m << '\n' << M << '\n';
    if (n == 0) reponses << minn << "\n5\n";
    reponses << "0\n0\n";
    std::vector<std::string> options = {"--type", std::to_string(type), "--minimum", std::to_string(m),
                                        "--maximum", std::to_string(M)};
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
    if (n == 0 && nombre == 0) {
      compte_attendu.clear();
    } else if (n == 0) {
      // "ORDRE NOMBRE", the order being the length of a line.
      const std::string premiere = attendu.substr(0, attendu.find('\n'));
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
// digits) stopped by a signal, once its scratch directory shows under
// $TMPDIR: nothing is left there, whatever the signal, SIGKILL included (the
// child removes it when its parent has gone).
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
  const auto attendre = [&](bool vide) {
    // A condition, not a time: the bound only turns a fault into a failure.
    for (int j = 0; j < 120000 && std::filesystem::is_empty(tmp) != vide; ++j)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::filesystem::is_empty(tmp) == vide;
  };
  ASSERT_TRUE(attendre(false)) << "no scratch directory";
  // The child that factors, once it catches the signal its parent's end
  // sends it: before, a parent killed has left nobody to remove the directory.
  const auto enfant_pret = [&] {
    std::string tous;
    for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
      std::ifstream in(t.path() / "children");
      tous.append(std::istreambuf_iterator<char>(in), {});
    }
    std::istringstream liste(tous);
    for (pid_t e; liste >> e;) {
      std::ifstream etat("/proc/" + std::to_string(e) + "/status");
      for (std::string ligne; std::getline(etat, ligne);)
        if (ligne.starts_with("SigCgt:") && (std::stoull(ligne.substr(7), nullptr, 16) >> (SIGUSR2 - 1) & 1)) return true;
    }
    return false;
  };
  for (int j = 0; j < 120000 && !enfant_pret(); ++j) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(enfant_pret()) << "no child factoring";
  kill(pid, GetParam().signal);
  int etat = 0;
  ASSERT_EQ(waitpid(pid, &etat, 0), pid);
  close(lecture);
  EXPECT_EQ(WIFEXITED(etat) ? WEXITSTATUS(etat) : 128 + WTERMSIG(etat), GetParam().statut) << etat;
  EXPECT_TRUE(attendre(true)) << "left under TMPDIR";
  std::filesystem::remove_all(tmp);
}

INSTANTIATE_TEST_SUITE_P(Table, FactorisationArretee,
                         ::testing::Values(Signal{"sigint", SIGINT, 130}, Signal{"sigterm", SIGTERM, 143},
                                           Signal{"sighup", SIGHUP, 129}, Signal{"sigkill", SIGKILL, 137}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace

}  // namespace egyptiens
