// Hostile input too large to commit, and a reader that leaves early: the real
// binary, with its answers in a file on standard input as a script gives them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "binaire.hpp"

namespace egyptiens {

namespace {

constexpr std::size_t D = 1'000'000;  // digits of the large answers

std::string repete(const std::string& motif, std::size_t fois) {
  std::string s;
  s.reserve(motif.size() * fois);
  for (std::size_t k = 0; k < fois; ++k) s += motif;
  return s;
}

std::string lignes(const std::vector<std::string>& reponses) {
  std::string s;
  for (const auto& r : reponses) s += r + '\n';
  return s;
}

// The answers of one calculation: explanations declined, parity 0, and the
// program ended after it.
std::string calcul(const std::string& n, const std::string& P, const std::string& Q, const std::string& type,
                   const std::string& m, const std::string& M, const std::string& K,
                   const std::vector<std::string>& pagination = {}) {
  std::vector<std::string> r = {"0", n, P, Q, type, "0", m, M, K};
  r.insert(r.end(), pagination.begin(), pagination.end());
  r.push_back("0");
  return lignes(r);
}

// Answers of a million digits give, byte for byte, the transcript of the
// same values written short (the program never writes an answer back), and
// that transcript holds the expected result.
struct GrandCas {
  const char* nom;
  std::function<std::string()> grande;
  std::string petite;
  std::string contient;
};

void PrintTo(const GrandCas& c, std::ostream* os) { *os << c.nom; }

class GrandsNombres : public ::testing::TestWithParam<GrandCas> {};

TEST_P(GrandsNombres, MemeDialogueQueLaFormeCourte) {
  const Resultat grand = executer(GetParam().grande());
  const Resultat petit = executer(GetParam().petite);
  EXPECT_EQ(petit.statut, 0);
  EXPECT_NE(petit.sortie.find(GetParam().contient), std::string::npos) << petit.sortie;
  EXPECT_EQ(grand.statut, 0);
  EXPECT_TRUE(grand.sortie == petit.sortie) << grand.sortie.substr(0, 4000);
  EXPECT_EQ(grand.erreurs, "");
}

const std::string dix_puissance_30 = "1" + std::string(30, '0');

INSTANTIATE_TEST_SUITE_P(
    Table, GrandsNombres,
    ::testing::Values(
        // gcd of two million-digit numbers: 22...2 / 33...3 is 2/3
        GrandCas{"fraction_reduite",
                 [] { return calcul("2", std::string(D, '2'), std::string(D, '3'), "1", "0", "0", "0"); },
                 calcul("2", "2", "3", "1", "0", "0", "0"), "1  :  3  |  3  |   \n2  :  2  |  6  |   \n"},
        GrandCas{"soulignes",
                 [] { return calcul("2", std::string("1").append(repete("_1", D / 2 - 1)), std::string(D / 2, '2'), "1", "0", "0", "0"); },
                 calcul("2", "1", "2", "1", "0", "0", "0"), "1  :  4  |  4  |   \n2  :  3  |  6  |   \n"},
        GrandCas{"zeros_de_tete",
                 [] { return calcul(std::string(D, '0') + "3", "1", "2", "2", "0", "0", std::string("-").append(D, '0')); },
                 calcul("3", "1", "2", "2", "0", "0", "0"), "6  :  3  |  7  |  42  |   \n"},
        GrandCas{"page_plus_grande_que_tout",
                 [] { return calcul("3", "1", "2", "1", "0", "0", std::string(D, '9')); },
                 calcul("3", "1", "2", "1", "0", "0", "0"), "10  :  3  |  7  |  42  |   \n"},
        GrandCas{"intervalle_plus_grand_que_tout",
                 [] { return calcul("3", "1", "2", "1", "0", "0", std::string("-").append(D, '9')); },
                 calcul("3", "1", "2", "1", "0", "0", "-1000"), "1  :  6  |  6  |  6  |   \n10  :  3  |  7  |  42  |   \n"},
        GrandCas{"ordre_immense",
                 [] { return calcul(std::string(D, '9'), "1", "2", "1", "0", "0", "0"); },
                 calcul(dix_puissance_30, "1", "2", "1", "0", "0", "0"),
                 "   Ordre trop grand : ses tableaux ne tiennent pas en memoire.\n"},
        GrandCas{"minimum_et_maximum_immenses",
                 [] { return calcul("2", "1", "2", "1", std::string(D, '9'), std::string("1").append(D, '0'), "0"); },
                 calcul("2", "1", "2", "1", dix_puissance_30, dix_puissance_30 + "1", "0"),
                 " \n   P/Q est trop grand.\n \n"}),
    [](const auto& info) { return std::string(info.param.nom); });

// 1/10^D in two terms: the first expansion found is 1/(2·10^D) + 1/(2·10^D),
// written with all its digits; the paging answer -1 then ends the search.
TEST(GrandsNombres, DenominateursDUnMillionDeChiffres) {
  const Resultat r = executer(calcul("2", "1", std::string("1").append(D, '0'), "1", "0", "0", "1", {"-1"}));
  const std::string x = std::string("2").append(D, '0');
  const std::string ligne = "\n1  :  " + x + "  |  " + x + "  |   \n \n  Voir les solutions  [";
  EXPECT_EQ(r.statut, 0);
  EXPECT_NE(r.sortie.find(ligne), std::string::npos);
  EXPECT_EQ(r.sortie.find("2  :  "), std::string::npos);
  EXPECT_EQ(r.erreurs, "");
}

// `egyptiens < reponses | head -n 1`: the reader takes one line, or for an
// enumeration everything up to the K question (the search has then begun), and
// leaves. The program must then end by itself, quietly, whether SIGPIPE kills it or is
// ignored (the write then fails with EPIPE). The wait is bounded only so that
// a program that would go on forever fails the test instead of hanging it.
struct LecteurPresse {
  const char* nom;
  std::function<std::string()> entree;
  bool ignorer_sigpipe;
  std::string jusqua = "\n";  // the reader leaves once it has read this
};

// Waits for the process to end, for two minutes at most; kills it after that.
bool attendre_la_fin(pid_t pid, int& etat) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  pid_t fini = 0;
  while ((fini = waitpid(pid, &etat, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (fini != 0) return true;
  kill(pid, SIGKILL);
  waitpid(pid, &etat, 0);
  return false;
}

void PrintTo(const LecteurPresse& c, std::ostream* os) { *os << c.nom; }

class LecteurQuiPart : public ::testing::TestWithParam<LecteurPresse> {};

TEST_P(LecteurQuiPart, LeProgrammeSArreteSansUnMot) {
  const FichierEntree entree(GetParam().entree()), erreurs("");
  int lecture = -1;
  const pid_t pid = lancer(entree.chemin(), erreurs.chemin(), GetParam().ignorer_sigpipe, lecture);
  ASSERT_GT(pid, 0);
  std::string lu;
  char c;
  while (!lu.ends_with(GetParam().jusqua) && read(lecture, &c, 1) == 1) lu += c;
  close(lecture);
  ASSERT_TRUE(lu.ends_with(GetParam().jusqua));

  int etat = 0;
  ASSERT_TRUE(attendre_la_fin(pid, etat)) << "still running two minutes after its reader left";
  if (GetParam().ignorer_sigpipe)
    EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 1) << etat;
  else
    EXPECT_TRUE(WIFSIGNALED(etat) && WTERMSIG(etat) == SIGPIPE) << etat;
  EXPECT_EQ(lire_fichier(erreurs.chemin()), "");
}

const std::string question_k = "(Fin du calcul) ] , K ? : ";

// 1 in eight terms of Type 1: some 1.6e8 expansions, written for hours.
std::string enumeration_longue() { return calcul("8", "1", "1", "1", "0", "0", "0"); }
// The same in interval mode, one line written per 10^5 expansions: the program
// writes rarely, and must still notice at its next line that nobody reads.
std::string intervalle_rare() { return calcul("8", "1", "1", "1", "0", "0", "-100000"); }
// An answer refused a million times: the question is written again each time.
std::string refus_sans_fin() { return "0\n" + repete("x\n", D); }

INSTANTIATE_TEST_SUITE_P(
    Table, LecteurQuiPart,
    ::testing::Values(LecteurPresse{"enumeration_longue", enumeration_longue, false, question_k},
                      LecteurPresse{"enumeration_longue_sigpipe_ignore", enumeration_longue, true, question_k},
                      LecteurPresse{"intervalle_rare", intervalle_rare, false, question_k},
                      LecteurPresse{"intervalle_rare_sigpipe_ignore", intervalle_rare, true, question_k},
                      LecteurPresse{"refus_sans_fin", refus_sans_fin, false},
                      LecteurPresse{"refus_sans_fin_sigpipe_ignore", refus_sans_fin, true}),
    [](const auto& info) { return std::string(info.param.nom); });

// Under a ulimit (RLIMIT_AS) that the arrays of the order do not fit in,
// though the machine's free memory would hold them: the orderly message and
// the usual closing lines, not a failed allocation nor a search that never
// ends. Type 2 with P/Q = 20 in smallest-order mode skips the orders below
// P/Q up to the first that does not fit.
struct SousUlimit {
  const char* nom;
  std::string reponses;
  std::string fin;  // the end of the output
};

void PrintTo(const SousUlimit& c, std::ostream* os) { *os << c.nom; }

class Ulimit : public ::testing::TestWithParam<SousUlimit> {};

TEST_P(Ulimit, OrdreTropGrandPourLaLimite) {
  if (!memoire_limitable) GTEST_SKIP() << "no rlimit under AddressSanitizer";
  const Resultat r = executer(GetParam().reponses, {}, std::size_t{256} << 20);
  EXPECT_EQ(r.statut, 0);
  EXPECT_EQ(r.erreurs, "");
  const std::size_t debut_de_la_fin = r.sortie.size() - std::min<std::size_t>(r.sortie.size(), 300);
  EXPECT_TRUE(r.sortie.ends_with(GetParam().fin)) << r.sortie.substr(debut_de_la_fin);
}

// No "Pas de possibilite" after it: the orders past the limit were not searched.
const std::string message = " \n   Ordre trop grand : ses tableaux ne tiennent pas en memoire.\n \n";
const std::string cloture = "    [1] : Nouveau calcul / [0] : Fin   ? : ";

// Smallest-order mode: explanations declined, order 0, P, Q, Type 2, parity,
// minimum and maximum 0, smallest order to try, largest 0, K 0, then the end.
std::string plus_petit_ordre(const std::string& P, const std::string& minn) {
  return lignes({"0", "0", P, "1", "2", "0", "0", "0", minn, "0", "0", "0"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, Ulimit,
    ::testing::Values(SousUlimit{"ordre_donne", calcul("3000000", "1", "1", "2", "0", "0", "0"), message + cloture},
                      SousUlimit{"ordre_minimum", plus_petit_ordre("1", "3000000"), message + cloture},
                      SousUlimit{"plus_petit_ordre_type2", plus_petit_ordre("20", "0"), message + cloture}),
    [](const auto& info) { return std::string(info.param.nom); });

// The parallel search under a tight address space: as many threads as fit,
// down to the calling thread alone, and the output of an unlimited run, not
// an abort when a thread cannot start. The child runs on every CPU the test
// may have, so that it goes parallel even when ctest gave the test one.
class FilsSousUlimit : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FilsSousUlimit, MemeSortieQueSansLimite) {
  if (!memoire_limitable) GTEST_SKIP() << "no rlimit under AddressSanitizer";
  cpu_set_t tous;
  CPU_ZERO(&tous);
  const long en_ligne = sysconf(_SC_NPROCESSORS_ONLN);
  for (long c = 0; c < en_ligne && c < CPU_SETSIZE; ++c) CPU_SET(c, &tous);
  sched_setaffinity(0, sizeof tous, &tous);  // the control group may refuse some: what is left is enough
  cpu_set_t masque;
  ASSERT_EQ(sched_getaffinity(0, sizeof masque, &masque), 0);
  if (CPU_COUNT(&masque) < 2) GTEST_SKIP() << "one CPU: no thread to start";
  const std::string reponses = calcul("7", "1", "1", "1", "0", "0", "-100000");
  const Resultat libre = executer(reponses);
  ASSERT_EQ(libre.statut, 0);
  const Resultat r = executer(reponses, {}, GetParam() << 20);
  EXPECT_EQ(r.statut, 0);
  EXPECT_EQ(r.erreurs, "");
  EXPECT_EQ(r.sortie, libre.sortie);
}

INSTANTIATE_TEST_SUITE_P(Table, FilsSousUlimit, ::testing::Values(256, 128),
                         [](const auto& info) { return std::to_string(info.param) + "_Mo"; });

// Output that cannot be written at all (a full disk): the program ends at the
// first failed write, with status 1 and one line on standard error that names
// the system's error, in French.
TEST(SortieImpossible, DisquePlein) {
  const FichierEntree entree(enumeration_longue()), erreurs("");
  int lecture = -1;
  const pid_t pid = lancer(entree.chemin(), erreurs.chemin(), false, lecture, "/dev/full");
  ASSERT_GT(pid, 0);
  int etat = 0;
  ASSERT_TRUE(attendre_la_fin(pid, etat)) << "still running two minutes after a failed write";
  EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 1) << etat;
  EXPECT_EQ(lire_fichier(erreurs.chemin()),
            "egyptiens : écriture impossible sur la sortie standard : plus de place sur le disque\n");
}

}  // namespace

}  // namespace egyptiens
