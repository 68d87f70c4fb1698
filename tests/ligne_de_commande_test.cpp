// The command line: --help and --version answer on standard output and end
// the program without reading standard input; any other argument, or
// --reprise without its file, gets one line on standard error and status 2.
// The answers given on standard input would run a whole dialogue, whose
// banner must not show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binaire.hpp"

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
            {"Usage : egyptiens [--reprise FICHIER] | --help | --version\n", "une par ligne",
             "    egyptiens < reponses.txt\n", "Ctrl-C arrête le calcul en cours et le dialogue continue",
             "(statut 1)", "  --reprise FICHIER  garde dans FICHIER"},
            ""},
        Cas{"argument_inconnu", {"--aide"}, 2, {}, "--aide"},
        Cas{"argument_vide", {""}, 2, {}, "argument inconnu"},
        Cas{"argument_en_trop", {"--help", "--version"}, 2, {}, "--version"},
        Cas{"reprise_sans_fichier", {"--reprise"}, 2, {}, "--reprise attend un nom de fichier"},
        Cas{"reprise_fichier_vide", {"--reprise", ""}, 2, {}, "--reprise attend un nom de fichier"},
        Cas{"reprise_argument_en_trop", {"--reprise", "f", "g"}, 2, {}, "argument en trop : g"}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
