// The texts of --help and --version; the version is the build's (CMake's
// project version).
#include "terminal/arguments.hpp"

#include <string_view>

namespace {

constexpr std::string_view aide =
    "Usage : egyptiens [--help | --version]\n"
    "\n"
    "Cherche les developpements egyptiens d'une fraction P/Q : les facons de l'ecrire\n"
    "comme une somme de n fractions unitaires 1/x1 + 1/x2 + ... + 1/xn, sous les\n"
    "contraintes choisies (Type 1 : x1 <= ... <= xn, ou Type 2 : x1 < ... < xn ;\n"
    "parite des denominateurs ; minimum pour x1 ; maximum pour tous). Avec l'ordre 0,\n"
    "il cherche le plus petit ordre qui admet un developpement. Les calculs sont\n"
    "exacts, sur des entiers de taille quelconque, et la recherche utilise tous les\n"
    "coeurs de la machine.\n"
    "\n"
    "Le programme pose ses questions sur la sortie standard et lit ses reponses sur\n"
    "l'entree standard, une par ligne ; un fichier de reponses convient donc :\n"
    "    egyptiens < reponses.txt\n"
    "\n"
    "A un terminal, Ctrl-C arrete le calcul en cours et le dialogue continue ;\n"
    "Ctrl-C pendant une question termine le programme. La fin de l'entree termine\n"
    "le programme (statut 1) ; la reponse 0 a la derniere question aussi (statut 0).\n"
    "\n"
    "Options :\n"
    "  --help     affiche cette aide\n"
    "  --version  affiche le nom et la version du programme\n"
    "\n"
    "Voir aussi : man egyptiens\n";

}  // namespace

std::optional<int> repondre_aux_arguments(int argc, const char* const* argv, std::ostream& sortie,
                                          std::ostream& erreurs) {
  if (argc < 2) return std::nullopt;
  const std::string_view premier = argv[1];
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
