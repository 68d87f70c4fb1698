// Every NAME.entree under transcriptions/ is fed to the real binary on standard
// input; its standard output must equal NAME.sortie byte for byte, and its exit
// status the number in NAME.statut (0 when there is no such file).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "binaire.hpp"

namespace egyptiens {

namespace fs = std::filesystem;

namespace {

std::string lire_fichier(const fs::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> noms_des_cas() {
  std::vector<std::string> noms;
  for (const auto& e : fs::directory_iterator(TRANSCRIPTIONS_DIR))
    if (e.path().extension() == ".entree") noms.push_back(e.path().stem().string());
  std::sort(noms.begin(), noms.end());
  return noms;
}

// The first line where two texts differ, to make a failure readable.
std::string premiere_difference(const std::string& attendu, const std::string& obtenu) {
  std::size_t k = 0;
  while (k < attendu.size() && k < obtenu.size() && attendu[k] == obtenu[k]) ++k;
  const std::size_t debut = attendu.rfind('\n', k == 0 ? 0 : k - 1);
  const std::size_t d = debut == std::string::npos ? 0 : debut + 1;
  auto ligne = [d](const std::string& s) { return s.substr(d, s.find('\n', d) - d); };
  return "at byte " + std::to_string(k) + "\nexpected line: [" + ligne(attendu) + "]\nobtained line: [" +
         ligne(obtenu) + "]";
}

class Transcription : public ::testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Transcription);

TEST_P(Transcription, SortieIdentique) {
  const fs::path base = fs::path(TRANSCRIPTIONS_DIR) / GetParam();
  const Resultat r = executer_fichier((base.string() + ".entree").c_str());
  const std::string attendu = lire_fichier(base.string() + ".sortie");
  int statut = 0;
  if (fs::exists(base.string() + ".statut")) std::istringstream(lire_fichier(base.string() + ".statut")) >> statut;
  EXPECT_EQ(r.statut, statut);
  EXPECT_EQ(r.erreurs, "");  // the program never writes to standard error
  EXPECT_TRUE(r.sortie == attendu) << premiere_difference(attendu, r.sortie);
}

INSTANTIATE_TEST_SUITE_P(Cas, Transcription, ::testing::ValuesIn(noms_des_cas()),
                         [](const auto& info) {
                           std::string nom = info.param;
                           std::replace_if(nom.begin(), nom.end(), [](char c) { return !isalnum(c); }, '_');
                           return nom;
                         });

}  // namespace

}  // namespace egyptiens
