// The texts of --help and --version; the version is the build's (CMake's
// project version).
#include "terminal/arguments.hpp"

#include <string_view>

namespace {

constexpr std::string_view aide =
    "Usage : egyptiens [--reprise FICHIER] | --help | --version\n"
    "\n"
    "Cherche les développements égyptiens d'une fraction P/Q : les façons de l'écrire\n"
    "comme une somme de n fractions unitaires 1/x1 + 1/x2 + ... + 1/xn, sous les\n"
    "contraintes choisies (Type 1 : x1 <= ... <= xn, ou Type 2 : x1 < ... < xn ;\n"
    "parité des dénominateurs ; minimum pour x1 ; maximum pour tous). Avec l'ordre 0,\n"
    "il cherche le plus petit ordre qui admet un développement. Les calculs sont\n"
    "exacts, sur des entiers de taille quelconque, et la recherche utilise tous les\n"
    "cœurs de la machine.\n"
    "\n"
    "Le programme pose ses questions sur la sortie standard et lit ses réponses sur\n"
    "l'entrée standard, une par ligne ; un fichier de réponses convient donc :\n"
    "    egyptiens < reponses.txt\n"
    "\n"
    "À un terminal, Ctrl-C arrête le calcul en cours et le dialogue continue ;\n"
    "Ctrl-C pendant une question termine le programme. La fin de l'entrée termine\n"
    "le programme (statut 1) ; la réponse 0 à la dernière question aussi (statut 0).\n"
    "\n"
    "Options :\n"
    "  --reprise FICHIER  garde dans FICHIER, toutes les quelques secondes, de quoi\n"
    "                     reprendre un long calcul interrompu (arrêt, SIGTERM, SIGKILL) :\n"
    "                     relancé avec le même fichier et les mêmes réponses, il\n"
    "                     reprend où il en était et écrit ce qu'aurait écrit un\n"
    "                     calcul jamais interrompu ; FICHIER dit aussi où il en est\n"
    "  --help             affiche cette aide\n"
    "  --version          affiche le nom et la version du programme\n"
    "\n"
    "Voir aussi : man egyptiens\n";

}  // namespace

std::optional<int> repondre_aux_arguments(int argc, const char* const* argv, std::ostream& sortie,
                                          std::ostream& erreurs, Options& options) {
  if (argc < 2) return std::nullopt;
  const std::string_view premier = argv[1];
  if (premier == "--reprise") {
    if (argc < 3 || *argv[2] == '\0') {
      erreurs << "egyptiens : --reprise attend un nom de fichier (voir egyptiens --help)\n";
      return 2;
    }
    if (argc > 3) {
      erreurs << "egyptiens : argument en trop : " << argv[3] << " (voir egyptiens --help)\n";
      return 2;
    }
    options.reprise = argv[2];
    return std::nullopt;
  }
  if (premier != "--help" && premier != "--version") {
    erreurs << "egyptiens : argument inconnu : " << premier << " (voir egyptiens --help)\n";
    return 2;
  }
  if (argc > 2) {
    erreurs << "egyptiens : argument en trop : " << argv[2] << " (voir egyptiens --help)\n";
    return 2;
  }
  if (premier == "--help")
    sortie << aide;
  else
    sortie << "egyptiens " EGYPTIENS_VERSION "\n";
  sortie.flush();
  return 0;
}
