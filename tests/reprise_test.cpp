// The checkpoint file through the real binary: a count (asked by the dialogue
// or on the command line) killed (SIGKILL) at several moments and started
// again with the same file and the same answers writes exactly what a run
// never interrupted writes, and its last run does less work than a whole one
// (the passes it reports in the file), its output kept beside the file once
// long, whatever its size; SIGTERM or Ctrl-C ends it, on every CPU or on
// one, with status 143 or 130 and a file that resumes; a file it cannot
// resume from, or whose output beside it is not the one it counts, is left
// as it is and the calculation does not run.
#include <gtest/gtest.h>

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "attente.hpp"
#include "binaire.hpp"

namespace egyptiens {

namespace {

// 1/1 in 8 terms with x1 >= 3, counted (every 2^20th line shown): a few
// seconds on two cores, hundreds of units.
const std::string reponses = "0\n8\n1\n1\n1\n0\n3\n0\n-1048576\n0\n";
const std::string autres_reponses = "0\n8\n1\n1\n1\n0\n4\n0\n-1048576\n0\n";

std::string chemin_fichier() {
  static int numero = 0;
  return "/tmp/egyptiens_reprise_" + std::to_string(getpid()) + "_" + std::to_string(++numero);
}

// A figure of the file, from its line "cle : valeur".
std::uint64_t chiffre(const std::string& texte, const std::string& cle) {
  const std::size_t p = texte.find("\n" + cle + " : ");
  return p == std::string::npos ? 0 : std::stoull(texte.substr(p + cle.size() + 4));
}

// A checkpoint file and the output beside it.
void retirer(const std::string& chemin) {
  unlink(chemin.c_str());
  unlink((chemin + ".sortie").c_str());
}

ino_t inoeud(const std::string& chemin) {
  struct stat s {};
  return stat(chemin.c_str(), &s) == 0 ? s.st_ino : 0;
}

struct Lancement {
  std::string sortie;
  int statut = -1;
  bool tue = false;    // ended by the signal, not by itself
  bool pendu = false;  // still running long after the signal, then killed
};

// How long a signalled run may take to end before it counts as hung: far
// beyond the few milliseconds it takes, so that only a hang reaches it.
constexpr std::chrono::seconds attente_apres_signal{120};

// Whether the child ends within `limite`: its pidfd becomes readable at its
// end, which poll waits for. Without pidfds, it is taken to end.
bool se_termine(pid_t pid, std::chrono::milliseconds limite) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return true;
  pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
  int pret;
  do {
    pret = poll(&p, 1, static_cast<int>(limite.count()));
  } while (pret < 0 && errno == EINTR);
  close(fd);
  return pret != 0;
}

// A write that shows work this run has finished and that a resume keeps: the
// calculation still going, with passes of finished units counted.
bool montre_du_travail_fini(const std::string& texte) {
  return texte.find("etat : en_cours") != std::string::npos && chiffre(texte, "passes de ce lancement") > 0;
}

// The bytes of output the file counts beside it, in FICHIER.sortie ("non": 0).
std::uint64_t sortie_a_cote(const std::string& texte) {
  const std::string cle = "\nsortie a cote : ";
  const std::size_t p = texte.find(cle);
  if (p == std::string::npos || texte.compare(p + cle.size(), 3, "non") == 0) return 0;
  return std::stoull(texte.substr(p + cle.size()));
}

// Runs the binary with the file; when `ecritures` > 0, sends `signal` once
// the file has been replaced that many times (each write is a new inode) by
// a version that shows finished work, and that counts at least
// `sortie_au_moins` bytes of output beside it: a kill on the first write
// could come before any unit has finished, and the resume would rightly redo
// it all.
// When `ecritures` < 0, sends it once the count shows its status line
// (standard error on a terminal), whether the file was written or not.
// `arguments` follow --reprise FICHIER on the command line.
Lancement lancer_avec(const std::string& fichier, const std::string& rep, int ecritures, int signal,
                      const std::vector<std::string>& arguments = {}, std::uint64_t sortie_au_moins = 0) {
  const FichierEntree entree(rep), sortie("");
  Pseudoterminal terminal;
  int lecture = -1;
  std::vector<std::string> tous = {"--reprise", fichier};
  tous.insert(tous.end(), arguments.begin(), arguments.end());
  const pid_t pid = lancer(entree.chemin(), terminal.chemin(), false, lecture, sortie.chemin(), tous);
  Lancement l;
  if (ecritures < 0) {
    l.tue = terminal.attendre("  ... recherche : ", pid);
  } else if (ecritures > 0) {
    ino_t vu = inoeud(fichier);
    int faites = 0;
    l.tue = attendre_dans(std::filesystem::path(fichier).parent_path(), pid, [&] {
      const ino_t i = inoeud(fichier);
      if (i == 0 || i == vu) return false;
      vu = i;
      const std::string texte = lire_fichier(fichier.c_str());
      return montre_du_travail_fini(texte) && sortie_a_cote(texte) >= sortie_au_moins && ++faites == ecritures;
    });
  }
  if (l.tue) kill(pid, signal);
  if (l.tue && !se_termine(pid, attente_apres_signal)) {
    l.pendu = true;
    kill(pid, SIGKILL);
  }
  int etat = 0;
  waitpid(pid, &etat, 0);
  l.statut = WIFEXITED(etat) ? WEXITSTATUS(etat) : 128 + WTERMSIG(etat);
  l.sortie = lire_fichier(sortie.chemin());
  return l;
}

// The calculations killed and resumed: a count, and a smallest-order search
// that goes through orders without an expansion (every display mode keeps
// the file until one is written; its units, cut or not, finish ahead of the
// join and are kept with what they found, not run again).
struct Calcul {
  const char* nom;
  const char* reponses;
  std::vector<std::string> arguments = {};  // the count asked on the command line instead
  bool lignes = false;  // the file may keep lines found ahead (not in interval mode)
  // Killed only once the output is beside the file: the resumes go on
  // writing there.
  bool sortie_a_cote = false;
};

// Interval mode with a short step: units write every line, and the file
// keeps those found ahead of the join as counts, which the resume replays
// for the lines it shows, not as the lines themselves (up to the 32 MiB
// waiting, which once kept the file from being written at all). It writes
// 3 MB, more than the file carries itself.
const std::string intervalle_court = "0\n8\n1\n1\n1\n0\n3\n0\n-100\n0\n";

void PrintTo(const Calcul& c, std::ostream* os) { *os << c.nom; }

// 1/1 in odd distinct denominators up to 68: no order has one, found after
// a few seconds of searching orders.
const std::string plus_petit_ordre = "0\n0\n1\n1\n2\n1\n0\n68\n0\n0\n0\n0\n";

// The same count on the command line.
const std::vector<std::string> compte_en_ligne = {"--compter", "--minimum", "3", "1/1", "8"};
// Under a prefix whose last term is a range: the file holds the rest's
// calculation, x1 bounded on both sides.
const std::vector<std::string> compte_sous_prefixe = {"--compter", "--prefixe", "2,4..6", "1/1", "8"};

class Reprise : public ::testing::TestWithParam<Calcul> {
 protected:
  // A write every few milliseconds: a calculation of a second shows hundreds,
  // so that every kill finds one that shows finished work, however fast.
  void SetUp() override { setenv("EGYPTIENS_REPRISE_PERIODE_MS", "5", 1); }
};

TEST_P(Reprise, TueAPlusieursMomentsPuisRepriseIdentique) {
  const std::string rep = GetParam().reponses;
  const std::vector<std::string>& arguments = GetParam().arguments;
  const std::string reference = executer(rep, arguments).sortie;
  // A whole run with the file: its passes are the calculation's whole work.
  std::uint64_t passes_entieres = 0;
  {
    const std::string f = chemin_fichier();
    EXPECT_EQ(lancer_avec(f, rep, 0, 0, arguments).sortie, reference);
    passes_entieres = chiffre(lire_fichier(f.c_str()), "passes de ce lancement");
    retirer(f);
  }
  ASSERT_GT(passes_entieres, 0u);
  // Writes of the file seen before each SIGKILL, one run after the other. A
  // resumed run may end before its kill, leaving a finished file whose result
  // the next run gives again: the last run does less than the whole work
  // only when the file it starts from holds an unfinished calculation.
  bool un_tue = false;
  for (const std::vector<int>& moments : {std::vector<int>{1}, {3, 1}, {2, 2, 2}}) {
    const std::string f = chemin_fichier();
    for (const int m : moments) {
      un_tue |= lancer_avec(f, rep, m, SIGKILL, arguments, GetParam().sortie_a_cote ? 1 : 0).tue;
      if (!GetParam().lignes) {
        EXPECT_EQ(lire_fichier(f.c_str()).find("\nlignes : "), std::string::npos) << "units kept with their lines";
      }
    }
    const bool inacheve = lire_fichier(f.c_str()).find("etat : en_cours") != std::string::npos;
    const Lancement fin = lancer_avec(f, rep, 0, 0, arguments);
    EXPECT_EQ(fin.statut, 0);
    EXPECT_EQ(fin.sortie, reference);
    const std::string texte = lire_fichier(f.c_str());
    EXPECT_NE(texte.find("etat : fini"), std::string::npos);
    if (inacheve) {
      EXPECT_LT(chiffre(texte, "passes de ce lancement"), passes_entieres) << moments.size();
    }
    retirer(f);
  }
  EXPECT_TRUE(un_tue) << "every calculation ended before it could be killed";
}

INSTANTIATE_TEST_SUITE_P(Table, Reprise,
                         ::testing::Values(Calcul{"comptage", reponses.c_str()},
                                           Calcul{"intervalle_court", intervalle_court.c_str()},
                                           Calcul{"intervalle_court_sortie_a_cote", intervalle_court.c_str(), {},
                                                  false, true},
                                           Calcul{"plus_petit_ordre", plus_petit_ordre.c_str(), {}, true},
                                           Calcul{"ligne_de_commande", "", compte_en_ligne},
                                           Calcul{"prefixe", "", compte_sous_prefixe}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A stop by signal, on every CPU and on one: a pinned batch job or a
// one-core machine once hung here, the program's end waiting for oneTBB's
// thread to leave while it slept.
struct Arret {
  const char* nom;
  int signal;
  int statut;
  bool une_cpu;
  // Stopped before the file's first periodic write: the stop itself writes
  // it, as the last one.
  bool avant_la_premiere_ecriture = false;
};

void PrintTo(const Arret& a, std::ostream* os) { *os << a.nom; }

class RepriseArretee : public ::testing::TestWithParam<Arret> {};

TEST_P(RepriseArretee, TermineAvecSonStatutEtLeFichierReprend) {
  const Arret& a = GetParam();
  setenv("EGYPTIENS_REPRISE_PERIODE_MS", a.avant_la_premiere_ecriture ? "100000000" : "50", 1);
  // Stopped on its status line, which shows after a second of silence: a
  // count that lasts longer than that on one thread.
  static const std::vector<std::string> compte_d_une_seconde = {"--compter", "--fils", "1", "--prefixe",
                                                                "2,4..", "1/1", "8"};
  const std::vector<std::string>& compte = a.avant_la_premiere_ecriture ? compte_d_une_seconde : compte_en_ligne;
  const std::string f = chemin_fichier();
  cpu_set_t avant;
  ASSERT_EQ(sched_getaffinity(0, sizeof avant, &avant), 0);
  if (a.une_cpu) {
    cpu_set_t une;
    CPU_ZERO(&une);
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &avant)) {
        CPU_SET(c, &une);
        break;
      }
    ASSERT_EQ(sched_setaffinity(0, sizeof une, &une), 0);  // the child inherits it
  }
  // On a loaded machine the join may show its first finished work only near
  // the end, and the count end before the signal lands (status 0, the file
  // finished): that run says nothing of the signal and is started again, up
  // to five times.
  Lancement l;
  for (int essai = 0; essai < 5; ++essai) {
    retirer(f);
    l = lancer_avec(f, "", a.avant_la_premiere_ecriture ? -1 : 1, a.signal, compte);
    if (!l.tue || l.statut != 0) break;
  }
  sched_setaffinity(0, sizeof avant, &avant);
  ASSERT_TRUE(l.tue) << "the count ended before its first write";
  ASSERT_FALSE(l.pendu) << "still running " << attente_apres_signal.count() << " s after the signal";
  EXPECT_EQ(l.statut, a.statut);
  EXPECT_TRUE(montre_du_travail_fini(lire_fichier(f.c_str()))) << lire_fichier(f.c_str());
  const Lancement fin = lancer_avec(f, "", 0, 0, compte);
  EXPECT_EQ(fin.sortie, executer("", compte).sortie);
  retirer(f);
}

INSTANTIATE_TEST_SUITE_P(Table, RepriseArretee,
                         ::testing::Values(Arret{"sigterm", SIGTERM, 143, false},
                                           Arret{"sigterm_une_cpu", SIGTERM, 143, true},
                                           Arret{"sigint", SIGINT, 130, false},
                                           Arret{"sigint_une_cpu", SIGINT, 130, true},
                                           Arret{"sigterm_avant_la_premiere_ecriture", SIGTERM, 143, false, true},
                                           Arret{"sigint_avant_la_premiere_ecriture", SIGINT, 130, false, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A file this calculation cannot resume from: a line on standard error, the
// file byte for byte as it was, no expansion written; the dialogue goes on,
// the command line ends with status 3 and writes nothing (no count).
struct Refus {
  const char* nom;
  std::string (*abimer)(const std::string& fichier);
  bool autres_reponses;  // the refused run asks another calculation
  const char* message;
};

void PrintTo(const Refus& c, std::ostream* os) { *os << c.nom; }

struct Porte {
  const char* nom;
  std::string reponses, autres;               // on standard input
  std::vector<std::string> arguments, autres_arguments;
  int statut;
  std::string fin;  // the end of standard output
};

void PrintTo(const Porte& p, std::ostream* os) { *os << p.nom; }

class FichierRefuse : public ::testing::TestWithParam<std::tuple<Refus, Porte>> {};

TEST_P(FichierRefuse, MessageEtFichierIntact) {
  const auto& [c, porte] = GetParam();
  setenv("EGYPTIENS_REPRISE_PERIODE_MS", "50", 1);
  const std::string f = chemin_fichier();
  // An unfinished file, as SIGTERM leaves it.
  const Lancement arret = lancer_avec(f, porte.reponses, 1, SIGTERM, porte.arguments);
  ASSERT_TRUE(arret.tue) << "the count ended before its first write";
  const std::string texte = c.abimer(lire_fichier(f.c_str()));
  {
    FILE* o = std::fopen(f.c_str(), "wb");
    std::fwrite(texte.data(), 1, texte.size(), o);
    std::fclose(o);
  }
  std::vector<std::string> arguments = {"--reprise", f};
  const std::vector<std::string>& calcul = c.autres_reponses ? porte.autres_arguments : porte.arguments;
  arguments.insert(arguments.end(), calcul.begin(), calcul.end());
  const Resultat r = executer(c.autres_reponses ? porte.autres : porte.reponses, arguments);
  EXPECT_EQ(r.statut, porte.statut);
  EXPECT_EQ(r.sortie.find("\n1  :  "), std::string::npos) << r.sortie;
  EXPECT_TRUE(r.sortie.ends_with(porte.fin)) << r.sortie;
  if (porte.fin.empty()) {
    EXPECT_EQ(r.sortie, "");
  }
  EXPECT_TRUE(r.erreurs.starts_with("egyptiens : fichier de reprise " + f + " : ")) << r.erreurs;
  EXPECT_NE(r.erreurs.find(c.message), std::string::npos) << r.erreurs;
  EXPECT_NE(r.erreurs.find("calcul non lancé"), std::string::npos) << r.erreurs;
  EXPECT_EQ(lire_fichier(f.c_str()), texte);
  retirer(f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FichierRefuse,
    ::testing::Combine(
        ::testing::Values(
            Refus{"autres_reponses", [](const std::string& t) { return t; }, true, "inachevé d'autres réponses"},
            Refus{"tronque", [](const std::string& t) { return t.substr(0, t.size() / 2); }, false,
                  "abîmé (contenu tronqué ou modifié)"},
            Refus{"octet_change",
                  [](const std::string& t) {
                    std::string s = t;
                    const std::size_t p = s.find("\nordre : ") + 9;
                    s[p] = s[p] == '9' ? '8' : '9';
                    return s;
                  },
                  false, "abîmé (contenu tronqué ou modifié)"},
            Refus{"autre_version",
                  [](const std::string& t) {
                    std::string s = t;
                    s.replace(s.find("version 3"), 9, "version 7");
                    return s;
                  },
                  false, "d'une autre version"},
            Refus{"fins_de_ligne_crlf",
                  [](const std::string& t) {
                    std::string s;
                    for (const char c : t) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
                    return s;
                  },
                  false, "fins de ligne sont CRLF"},
            Refus{"pas_un_fichier_de_reprise", [](const std::string&) { return std::string("bonjour\n"); }, false,
                  "ce n'est pas un fichier de reprise"}),
        ::testing::Values(Porte{"dialogue", reponses, autres_reponses, {}, {}, 0,
                                "K ? :  \n \n    [1] : Nouveau calcul / [0] : Fin   ? : "},
                          Porte{"ligne_de_commande", "", "", compte_en_ligne,
                                {"--compter", "--minimum", "4", "1/1", "8"}, 3, ""},
                          // Another range of the same prefix's last term: the same rest but for x1's maximum.
                          Porte{"prefixe", "", "", compte_sous_prefixe,
                                {"--compter", "--prefixe", "2,4..7", "1/1", "8"}, 3, ""})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).nom) + "_" + std::get<1>(info.param).nom;
    });

// A file whose output beside it is not the one it counts, finished (its
// output would be given again) or not (resumed): refused as the damaged file
// it is, both files left as they were, nothing of the calculation written.
struct SortieAbimee {
  const char* nom;
  void (*abimer)(const std::string& chemin, std::uint64_t longueur);
  const char* message;  // what is said of FICHIER.sortie
};

void PrintTo(const SortieAbimee& a, std::ostream* os) { *os << a.nom; }

struct CalculGarde {
  const char* nom;
  std::string reponses;
  bool fini;  // else stopped by SIGTERM, its output beside the file
};

void PrintTo(const CalculGarde& c, std::ostream* os) { *os << c.nom; }

class SortieACoteRefusee : public ::testing::TestWithParam<std::tuple<SortieAbimee, CalculGarde>> {};

TEST_P(SortieACoteRefusee, FichiersIntacts) {
  const auto& [a, c] = GetParam();
  setenv("EGYPTIENS_REPRISE_PERIODE_MS", "5", 1);
  const std::string f = chemin_fichier(), fs = f + ".sortie";
  if (c.fini) {
    ASSERT_EQ(executer(c.reponses, {"--reprise", f}).statut, 0);
  } else {
    ASSERT_TRUE(lancer_avec(f, c.reponses, 1, SIGTERM, {}, 1).tue) << "the count ended before its output was beside the file";
  }
  const std::string texte = lire_fichier(f.c_str());
  ASSERT_GT(sortie_a_cote(texte), 0u) << texte;
  a.abimer(fs, sortie_a_cote(texte));
  const std::string sortie = lire_fichier(fs.c_str());
  const bool presente = access(fs.c_str(), F_OK) == 0;
  const Resultat r = executer(c.reponses, {"--reprise", f});
  EXPECT_EQ(r.statut, 0);
  EXPECT_TRUE(r.sortie.ends_with("K ? :  \n \n    [1] : Nouveau calcul / [0] : Fin   ? : ")) << r.sortie.substr(0, 2000);
  EXPECT_NE(r.erreurs.find("abîmé (la sortie gardée dans " + fs + " " + a.message), std::string::npos) << r.erreurs;
  EXPECT_NE(r.erreurs.find("calcul non lancé"), std::string::npos) << r.erreurs;
  EXPECT_EQ(lire_fichier(f.c_str()), texte);
  EXPECT_EQ(access(fs.c_str(), F_OK) == 0, presente);
  EXPECT_TRUE(lire_fichier(fs.c_str()) == sortie);
  retirer(f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SortieACoteRefusee,
    ::testing::Combine(
        ::testing::Values(SortieAbimee{"absente", [](const std::string& s, std::uint64_t) { unlink(s.c_str()); },
                                       "manque"},
                          SortieAbimee{"tronquee",
                                       [](const std::string& s, std::uint64_t longueur) {
                                         ASSERT_EQ(truncate(s.c_str(), static_cast<off_t>(longueur / 2)), 0);
                                       },
                                       "est plus courte que les "},
                          SortieAbimee{"octet_change",
                                       [](const std::string& s, std::uint64_t longueur) {
                                         FILE* o = std::fopen(s.c_str(), "r+b");
                                         ASSERT_NE(o, nullptr);
                                         std::fseek(o, static_cast<long>(longueur / 2), SEEK_SET);
                                         const int c = std::fgetc(o);
                                         std::fseek(o, static_cast<long>(longueur / 2), SEEK_SET);
                                         std::fputc(c == '7' ? '8' : '7', o);
                                         std::fclose(o);
                                       },
                                       "a changé"}),
        ::testing::Values(CalculGarde{"fini", "0\n7\n1\n1\n1\n0\n0\n0\n0\n0\n", true},
                          CalculGarde{"inacheve", intervalle_court, false})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).nom) + "_" + std::get<1>(info.param).nom;
    });

// Past 64 MiB of output, where the file once stopped being kept (it held the
// output, and each write copied it whole): written every period to the end,
// killed there and resumed byte for byte. 3/4 in 7 terms, every 20th line
// shown: 78 MB.
TEST(RepriseDeLongueSortie, TenueAuDelaDe64Mio) {
  setenv("EGYPTIENS_REPRISE_PERIODE_MS", "50", 1);
  const std::string rep = "0\n7\n3\n4\n1\n0\n0\n0\n-20\n0\n";
  const std::string reference = executer(rep).sortie;
  constexpr std::uint64_t seuil = std::uint64_t{64} << 20;
  ASSERT_GT(reference.size(), seuil + (std::size_t{4} << 20));
  const std::string f = chemin_fichier();
  const Lancement l = lancer_avec(f, rep, 1, SIGKILL, {}, seuil + 1);
  ASSERT_TRUE(l.tue) << "no write past 64 MiB of output";
  const Lancement fin = lancer_avec(f, rep, 0, 0);
  EXPECT_EQ(fin.statut, 0);
  EXPECT_EQ(fin.sortie.size(), reference.size());
  EXPECT_TRUE(fin.sortie == reference);
  EXPECT_NE(lire_fichier(f.c_str()).find("etat : fini"), std::string::npos);
  retirer(f);
}

// A file that holds a finished calculation is never lost. With the same
// answers it gives its result again as it was written, without a search and
// without being rewritten (its inode stays); with other answers it is first
// copied beside itself as FICHIER.fini, byte for byte, with the output it
// keeps beside it as FICHIER.fini.sortie, then replaced. Its order is that
// of the expansions found.
struct Fini {
  const char* nom;
  std::string reponses, autres;  // on standard input
  std::vector<std::string> arguments, autres_arguments;
  const char* ordre;  // the finished file's order line
  // False when what it wrote cannot be written again as it was (the paging
  // questions' answers come from the input): the same answers copy it
  // aside too, and it is done again.
  bool redit = true;
  bool sortie_a_cote = false;  // what it wrote is beside the file, too long to be in it
};

void PrintTo(const Fini& f, std::ostream* os) { *os << f.nom; }

class RepriseFinie : public ::testing::TestWithParam<std::tuple<Fini, bool>> {};

TEST_P(RepriseFinie, GardeeRedonneeOuMiseDeCote) {
  const auto& [c, memes_reponses] = GetParam();
  const std::string f = chemin_fichier();
  std::vector<std::string> premier = {"--reprise", f};
  premier.insert(premier.end(), c.arguments.begin(), c.arguments.end());
  const Resultat r0 = executer(c.reponses, premier);
  ASSERT_EQ(r0.statut, executer(c.reponses, c.arguments).statut) << r0.erreurs;
  const std::string texte = lire_fichier(f.c_str());
  ASSERT_NE(texte.find("etat : fini"), std::string::npos);
  EXPECT_NE(texte.find(std::string("\nordre : ") + c.ordre + "\n"), std::string::npos) << texte;
  const ino_t avant = inoeud(f);
  const std::string sortie = lire_fichier((f + ".sortie").c_str());
  if (c.sortie_a_cote) {
    ASSERT_GT(sortie_a_cote(texte), 0u) << texte;
    EXPECT_EQ(sortie.size(), sortie_a_cote(texte));
  } else {
    EXPECT_EQ(sortie_a_cote(texte), 0u) << texte;
  }

  const std::string& rep = memes_reponses ? c.reponses : c.autres;
  std::vector<std::string> second = {"--reprise", f};
  const std::vector<std::string>& arguments = memes_reponses ? c.arguments : c.autres_arguments;
  second.insert(second.end(), arguments.begin(), arguments.end());
  const Resultat r = executer(rep, second);
  const Resultat seul = executer(rep, arguments);
  EXPECT_EQ(r.statut, seul.statut);
  EXPECT_EQ(r.sortie, seul.sortie);
  const std::string a_cote = f + ".fini";
  if (memes_reponses && c.redit) {
    EXPECT_EQ(r.erreurs, seul.erreurs);
    EXPECT_EQ(inoeud(f), avant);
    EXPECT_EQ(lire_fichier(f.c_str()), texte);
    EXPECT_TRUE(lire_fichier((f + ".sortie").c_str()) == sortie);
    EXPECT_EQ(inoeud(a_cote), 0u);
  } else {
    const std::string lequel =
        memes_reponses ? "ce calcul fini, sans tout ce qu'il a écrit" : "un calcul fini d'autres réponses";
    const std::string et_sa_sortie = c.sortie_a_cote ? " (et sa sortie dans " + a_cote + ".sortie)" : "";
    EXPECT_EQ(r.erreurs, "egyptiens : fichier de reprise " + f + " : il tenait " + lequel + ", gardé dans " +
                             a_cote + et_sa_sortie + "\n" + seul.erreurs);
    EXPECT_EQ(lire_fichier(a_cote.c_str()), texte);
    EXPECT_TRUE(lire_fichier((a_cote + ".sortie").c_str()) == sortie);
    // Written again, by the new calculation. One that counted on its output
    // beside it was removed first, and its inode may come back.
    if (c.sortie_a_cote) {
      EXPECT_NE(lire_fichier(f.c_str()), texte);
    } else {
      EXPECT_NE(inoeud(f), avant);
    }
    EXPECT_NE(lire_fichier(f.c_str()).find("etat : fini"), std::string::npos);
  }
  retirer(f);
  retirer(a_cote);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RepriseFinie,
    ::testing::Combine(
        ::testing::Values(
            Fini{"dialogue_compte", "0\n6\n1\n1\n1\n0\n0\n0\n-1048576\n0\n", "0\n5\n2\n3\n2\n0\n0\n0\n-1048576\n0\n",
                 {}, {}, "6"},
            Fini{"dialogue_liste", "0\n4\n1\n2\n2\n0\n0\n0\n0\n0\n", "0\n4\n1\n3\n2\n0\n0\n0\n0\n0\n", {}, {}, "4"},
            // 294 314 lines, 13 MB.
            Fini{"dialogue_longue_liste", "0\n7\n1\n1\n1\n0\n0\n0\n0\n0\n", "0\n7\n1\n1\n1\n0\n3\n0\n0\n0\n", {},
                 {}, "7", true, true},
            Fini{"dialogue_pages", "0\n4\n1\n2\n2\n0\n0\n0\n2\n0\n0\n", "0\n4\n1\n3\n2\n0\n0\n0\n2\n0\n0\n", {},
                 {}, "4", false},
            Fini{"dialogue_plus_petit_ordre", "0\n0\n4\n5\n1\n1\n0\n0\n0\n0\n-1048576\n0\n",
                 "0\n0\n4\n7\n1\n1\n0\n0\n0\n0\n-1048576\n0\n", {}, {}, "4"},
            Fini{"ligne_de_commande", "", "", {"--compter", "1/1", "7"}, {"--compter", "1/1", "6"}, "7"},
            Fini{"ligne_de_commande_aucun", "", "", {"--compter", "--maximum", "3", "1", "4"},
                 {"--compter", "--maximum", "4", "1", "4"}, "4"},
            // Ruled out by its largest sum, past any array and any word.
            Fini{"ligne_de_commande_hors_des_mots", "", "", {"--compter", "--type", "2", "47", "99999999999999999999"},
                 {"--compter", "--type", "2", "48", "99999999999999999999"}, "99999999999999999999"},
            Fini{"ligne_de_commande_plus_petit_ordre", "", "", {"--compter", "--parite", "impaire", "4/5"},
                 {"--compter", "4/5"}, "4"}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).nom) + (std::get<1>(info.param) ? "_memes" : "_autres") + "_reponses";
    });

// The command line has one calculation: a dialogue's unfinished second one
// in its file is not its own, and is refused rather than left aside while
// the count runs unkept.
TEST(RepriseDuDialogue, LaLigneDeCommandeRefuseSonDeuxiemeCalcul) {
  setenv("EGYPTIENS_REPRISE_PERIODE_MS", "50", 1);
  const std::string f = chemin_fichier();
  // A short first calculation, then the count of compte_en_ligne.
  const Lancement arret = lancer_avec(f, "0\n3\n1\n2\n1\n0\n0\n0\n0\n1\n" + reponses.substr(2), 1, SIGTERM);
  ASSERT_TRUE(arret.tue) << "the count ended before its first write";
  const std::string texte = lire_fichier(f.c_str());
  ASSERT_NE(texte.find("\ncalcul : 2\n"), std::string::npos) << texte;
  std::vector<std::string> arguments = {"--reprise", f};
  arguments.insert(arguments.end(), compte_en_ligne.begin(), compte_en_ligne.end());
  const Resultat r = executer("", arguments);
  EXPECT_EQ(r.statut, 3);
  EXPECT_EQ(r.sortie, "");
  EXPECT_NE(r.erreurs.find("il tient le calcul inachevé n° 2 d'un dialogue"), std::string::npos) << r.erreurs;
  EXPECT_EQ(lire_fichier(f.c_str()), texte);
  retirer(f);
  retirer(f + ".fini");  // the first calculation, finished
}

}  // namespace

}  // namespace egyptiens
