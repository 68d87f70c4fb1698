// The command line, read by glibc's getopt_long with French messages of our
// own; the version is the build's (CMake's project version).
#include "terminal/arguments.hpp"

#include <getopt.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace egyptiens {

namespace {

// Turns the argument vector into either an exit status or a filled Options. One getopt_long pass
// over a table of long options sends number-valued options through a lookup to their field and the
// others through a switch, and sets positionals aside. Rules between options are checked only
// after that pass, so an option may come before the one it depends on. A refusal writes one line
// and gives 2, the help or the version gives 0; otherwise nothing is returned, and a set `demande`
// tells the caller to run that calculation rather than the dialogue. The scan uses getopt's global
// variables, so calls must not overlap.
constexpr std::string_view aide =
    "Usage : egyptiens [--reprise FICHIER] [--sortie FICHIER] [--fils N]\n"
    "        egyptiens [OPTIONS] P/Q [N]\n"
    "        egyptiens --help | --version\n"
    "\n"
    "Cherche les développements égyptiens d'une fraction P/Q : les façons de l'écrire\n"
    "comme une somme de n fractions unitaires 1/x1 + 1/x2 + ... + 1/xn, sous les\n"
    "contraintes choisies (Type 1 : x1 <= ... <= xn, ou Type 2 : x1 < ... < xn ;\n"
    "parité des dénominateurs ; minimum pour x1 ; maximum pour tous). Avec l'ordre 0,\n"
    "il cherche le plus petit ordre qui admet un développement. Les calculs sont\n"
    "exacts, sur des entiers de taille quelconque, et la recherche utilise tous les\n"
    "cœurs de la machine.\n"
    "\n"
    "Sans fraction, le programme pose ses questions sur la sortie standard et lit ses\n"
    "réponses sur l'entrée standard, une par ligne ; un fichier de réponses convient\n"
    "donc :\n"
    "    egyptiens < reponses.txt\n"
    "\n"
    "À un terminal, Ctrl-C arrête le calcul en cours et le dialogue continue ;\n"
    "Ctrl-C pendant une question termine le programme. La fin de l'entrée termine\n"
    "le programme (statut 1) ; la réponse 0 à la dernière question aussi (statut 0).\n"
    "\n"
    "Avec une fraction P/Q (ou un entier P, pour P/1), le programme fait ce seul\n"
    "calcul, sans dialogue, à l'ordre N (0 ou absent : le plus petit ordre), et\n"
    "n'écrit que des données : un développement par ligne, ses dénominateurs\n"
    "croissants séparés par une espace ; avec --compter, le seul nombre de\n"
    "développements (à l'ordre 0 : « ORDRE NOMBRE ») ; avec --compter --tous-ordres\n"
    "et un maximum, une ligne « ORDRE NOMBRE » pour chaque ordre qui en a. Les\n"
    "messages vont sur l'erreur standard. Statut : 0 s'il y a au moins un\n"
    "développement, 1 s'il n'y en a aucun, 2 pour une erreur d'usage, 3 si une\n"
    "limite (la mémoire, un fichier de reprise refusé) a empêché le calcul d'aller à\n"
    "son terme, 130 après Ctrl-C (SIGINT), 143 et 129 après SIGTERM et SIGHUP, la\n"
    "sortie arrêtée à la fin d'une ligne.\n"
    "    egyptiens 4/5 3                    les développements de 4/5 en 3 fractions\n"
    "    egyptiens --type 2 --compter 1 6   leur nombre pour 1/1, Type 2, ordre 6\n"
    "    egyptiens --parite impaire 2/3     le plus petit ordre, dénominateurs impairs\n"
    "    egyptiens 1/1 8 | head -3          les trois premiers, puis la fin aussitôt\n"
    "    egyptiens --compter --tous-ordres --type 2 --maximum 30 1\n"
    "                                       le nombre de chaque ordre pour 1/1, Type 2,\n"
    "                                       dénominateurs au plus 30\n"
    "\n"
    "Options du calcul :\n"
    "  --type 1|2         Type 1 (par défaut) ou Type 2\n"
    "  --parite impaire|paire\n"
    "                     des dénominateurs tous impairs ou tous pairs\n"
    "  --minimum X        x1 >= X\n"
    "  --maximum M        chaque dénominateur <= M\n"
    "  --ordre-min A      à l'ordre 0, le plus petit ordre est cherché à partir de A\n"
    "                     (avec --tous-ordres, les ordres sont comptés à partir de A)\n"
    "  --ordre-max B      à l'ordre 0, et pas au-delà de B (de même)\n"
    "  --premieres K      les K premiers développements, puis la recherche s'arrête\n"
    "  --compter          le nombre de développements seulement, compté sans les lister\n"
    "  --tous-ordres      avec --compter et un maximum, sans ordre N : le nombre de\n"
    "                     chaque ordre, tous comptés d'un coup\n"
    "  --prefixe x1,...,xk\n"
    "                     seulement les développements qui commencent par ces termes ; le\n"
    "                     dernier peut être un intervalle, a..b, a.. ou ..b (de a, jusqu'à b)\n"
    "\n"
    "Estimation, sans compter (ordre N au moins égal à 2) :\n"
    "  --estimer          le nombre de développements estimé par sondages au hasard,\n"
    "                     « NOMBRE ERREUR » (l'erreur type), puis le temps de CPU du\n"
    "                     comptage exact, « SECONDES ERREUR » ; Ctrl-C donne ce qui est\n"
    "                     acquis\n"
    "  --precision P      jusqu'à une erreur type de P % de l'estimation (par défaut 1,\n"
    "                     sans --duree ni --sondes)\n"
    "  --duree S          pas plus de S secondes\n"
    "  --sondes N         N sondages au moins, le tour en cours fini\n"
    "  --graine G         la graine des tirages (par défaut 1) : mêmes graine et arrêt,\n"
    "                     même estimation, quel que soit le nombre de fils\n"
    "\n"
    "Un comptage en morceaux (ordre N au moins égal à 2) :\n"
    "  --plan S           des morceaux d'au plus S secondes de CPU estimées chacun, qui\n"
    "                     couvrent le calcul exactement : une ligne par morceau,\n"
    "                     « PREFIXE SECONDES », PREFIXE à donner à --prefixe\n"
    "\n"
    "Options des deux formes :\n"
    "  --fils N           la recherche sur N fils (par défaut, tous les cœurs permis)\n"
    "  --reprise FICHIER  garde dans FICHIER, toutes les quelques secondes, de quoi\n"
    "                     reprendre un long calcul interrompu (arrêt, SIGTERM, SIGKILL) :\n"
    "                     relancé avec le même fichier et les mêmes réponses, il\n"
    "                     reprend où il en était et écrit ce qu'aurait écrit un\n"
    "                     calcul jamais interrompu ; FICHIER dit aussi où il en est\n"
    "                     (passé 1 Mio, ce qu'il a écrit est à côté, dans FICHIER.sortie)\n"
    "  --sortie FICHIER   écrit dans FICHIER (créé ou vidé) ce qui irait sur la sortie\n"
    "                     standard, et voit lui-même une écriture impossible : sous\n"
    "                     mpirun, qui relaie la sortie standard sans ses erreurs\n"
    "  --help             affiche cette aide\n"
    "  --version          affiche le nom et la version du programme\n"
    "\n"
    "Voir aussi : man egyptiens\n";

// Values start at 256, above any character, so they cannot collide with what getopt_long itself
// returns: 1 for a positional, '?' for an unknown option, ':' for a missing value, -1 at the end.
enum : int { o_aide = 256, o_version, o_reprise, o_sortie, o_fils, o_type, o_parite, o_minimum, o_maximum,
             o_ordre_min, o_ordre_max, o_premieres, o_compter, o_tous_ordres, o_estimer, o_precision, o_duree,
             o_sondes, o_graine, o_prefixe, o_plan };

// The all-null last entry is the end mark getopt_long needs. With a null flag pointer, each
// option's fourth member is what getopt_long returns, and nom_option searches the same table to
// turn that value back into a name for messages.
constexpr option longues[] = {
    {"help", no_argument, nullptr, o_aide},
    {"version", no_argument, nullptr, o_version},
    {"reprise", required_argument, nullptr, o_reprise},
    {"sortie", required_argument, nullptr, o_sortie},
    {"fils", required_argument, nullptr, o_fils},
    {"type", required_argument, nullptr, o_type},
    {"parite", required_argument, nullptr, o_parite},
    {"minimum", required_argument, nullptr, o_minimum},
    {"maximum", required_argument, nullptr, o_maximum},
    {"ordre-min", required_argument, nullptr, o_ordre_min},
    {"ordre-max", required_argument, nullptr, o_ordre_max},
    {"premieres", required_argument, nullptr, o_premieres},
    {"compter", no_argument, nullptr, o_compter},
    {"tous-ordres", no_argument, nullptr, o_tous_ordres},
    {"estimer", no_argument, nullptr, o_estimer},
    {"prefixe", required_argument, nullptr, o_prefixe},
    {"plan", required_argument, nullptr, o_plan},
    {"precision", required_argument, nullptr, o_precision},
    {"duree", required_argument, nullptr, o_duree},
    {"sondes", required_argument, nullptr, o_sondes},
    {"graine", required_argument, nullptr, o_graine},
    {nullptr, 0, nullptr, 0},
};

std::string nom_option(int val) {
  // The walk also covers the end mark, whose name is null; its value 0 matches no option because
  // the enum starts at 256, so `val` must not be 0 here.
  for (const option& o : longues)
    if (o.val == val) return std::string("--") + o.name;
  return "";
}

// The option a field of the calculation comes from, or its place.
std::string nom_champ(Champ c) {
  // The fraction and the order are positionals, so messages show their place in the usage line
  // instead of an option name.
  if (c == Champ::fraction) return "P/Q";
  if (c == Champ::ordre) return "N";
  // The other fields are named after their option, with underscores where the option has hyphens:
  // a field name ordre_min gives --ordre-min. A field whose name differs from its option in
  // another way would give a misleading message.
  std::string nom = "--" + std::string(nom_du_champ(c));
  std::replace(nom.begin(), nom.end(), '_', '-');
  return nom;
}

// The field an option with a natural number sets, if it is one.
Entier* champ_naturel(int option, Demande& d, Options& o) {
  // The one natural number stored in Options rather than in Demande, so it cannot sit in the table
  // of members below.
  if (option == o_premieres) return &o.premieres;
  // Pairs an option with the member of Demande it fills. A new option of this kind needs an entry
  // here, in the enum and in the table of long options, but no case in the switch.
  static constexpr std::pair<int, Entier Demande::*> champs[] = {
      {o_fils, &Demande::fils},         {o_type, &Demande::type},           {o_minimum, &Demande::minimum},
      {o_maximum, &Demande::maximum},   {o_ordre_min, &Demande::ordre_min}, {o_ordre_max, &Demande::ordre_max}};
  for (const auto& [o_champ, champ] : champs)
    if (o_champ == option) return &(d.*champ);
  // Null tells the caller that the option is not a plain natural number and goes on to the switch.
  return nullptr;
}

// "-" and a digit: a number meant, not an option.
bool negatif(std::string_view argument) {
  // The length test comes first, so that a lone "-" is not read past its end. Only the first two
  // characters count: "-4/5" passes as well as "-12", which lets a negative fraction get its own
  // message later.
  return argument.size() >= 2 && argument[0] == '-' && argument[1] >= '0' && argument[1] <= '9';
}

// A positive decimal number, "1", "0.5" or "0,5".
bool lire_decimal(std::string_view texte, double& v) {
  std::string t(texte);
  // Only the local copy is changed; the caller still quotes the text as typed in its message.
  std::replace(t.begin(), t.end(), ',', '.');
  const std::size_t point = t.find('.');
  // True for an empty string too, which lets "5." and ".5" through and is why the empty text and a
  // lone "." are tested separately.
  const auto chiffres = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // strtod alone would also take signs, leading spaces, exponents and "inf", so the shape is
  // checked first. Without a point, substr(0, npos) is the whole text; with two, as in "1.2.3",
  // the second stays in the tail and fails the digit test.
  if (t.empty() || t.size() > 30 || !chiffres(t.substr(0, point)) ||
      (point != std::string::npos && !chiffres(t.substr(point + 1))) || t == ".")
    return false;
  // At most 30 characters of digits and a point keep the value below 10^30, so the conversion
  // cannot overflow to infinity.
  v = std::strtod(t.c_str(), nullptr);
  // Zero is refused here, though `v` has already been set to it. Callers can therefore keep 0 to
  // mean that no value was given, as `options.plan` does.
  return v > 0;
}

// A count that fits in 64 bits, at least 1.
bool lire_nombre(std::string_view texte, std::uint64_t& v) {
  Entier e;
  // The fit test must precede fmpz_get_ui, whose result is undefined for a value too large for a
  // machine word. `v` is left alone on refusal.
  if (!lire_naturel(texte, e) || e < 1 || !fmpz_abs_fits_ui(e.get())) return false;
  v = fmpz_get_ui(e.get());
  return true;
}

// Gives back the usage status so that a caller can report and leave in a single return statement.
int refuser_l_usage(std::ostream& erreurs, const std::string& message) {
  erreurs << "egyptiens : " << message << " (voir egyptiens --help)\n";
  return 2;
}

}  // namespace

// `options` is written while the line is being read, so after a refusal it may hold part of it.
// The calculation is gathered in a local Demande and handed over only once the checks have passed.
std::optional<int> repondre_aux_arguments(int argc, char* const* argv, std::ostream& sortie, std::ostream& erreurs,
                                          Options& options) {
  // With no argument, the options keep their defaults and the dialogue starts.
  if (argc < 2) return std::nullopt;
  Demande demande;
  bool aide_demandee = false, version_demandee = false, premieres = false, arret_donne = false,
       graine_donnee = false;
  // These two names are kept until the scan is over, because --estimer or the fraction may come
  // later on the line: "--duree 5 --estimer 4/5 3" is valid.
  std::string option_d_estimation;  // the first option that needs --estimer
  std::string option_de_calcul;  // the first option that needs a fraction
  std::vector<const char*> positionnels;
  // Stops getopt from printing its own messages, since refusals go to `erreurs`.
  opterr = 0;
  // In glibc, 0 rather than 1 restarts the scanner completely, including the ordering mode read
  // from the option string, so an earlier scan in the same process leaves nothing behind.
  optind = 0;
  for (;;) {
    // In order ("-"): positionals come back as 1, so that a refused argument
    // is the one at `avant`, the program having no short option to resume.
    const int avant = std::max(optind, 1);
    // The leading "-" asks for positionals in place, and the ":" after it makes a missing value
    // come back as ':' instead of '?', which lets the two errors have different messages.
    const int o = getopt_long(argc, argv, "-:", longues, nullptr);
    if (o == -1) break;
    if (o == 1) {
      positionnels.push_back(optarg);
      continue;
    }
    if (o == '?') {
      // The argument is taken from the index saved before the call, because optind has moved past
      // an unknown long option but still points at a group of short letters until its last one is
      // read.
      const std::string_view argument = argv[avant];
      if (!negatif(argument))
        return refuser_l_usage(erreurs, "option inconnue : " + std::string(argument));
      // A negative number is no option: read past the rest of its letters, it
      // is refused where it stands.
      while (optind == avant) getopt_long(argc, argv, "-:", longues, nullptr);
      // Kept as a positional so that the later checks name it for what it is. For "-12" the first
      // call reads the 1 and leaves optind in place, the loop reads the 2 and optind moves on; for
      // "-1" the loop does not run.
      positionnels.push_back(argv[avant]);
      continue;
    }
    if (o == ':') {
      // For a long option without its value, optopt holds the option's value from the table.
      const std::string nom = nom_option(optopt);
      const bool fichier = optopt == o_reprise || optopt == o_sortie;
      return refuser_l_usage(erreurs, nom + (fichier ? " attend un nom de fichier" : " attend une valeur"));
    }
    // optarg is null for options that take no value, and a string_view must not be built from a
    // null pointer.
    const std::string_view valeur = optarg ? optarg : "";
    // Options that also serve the dialogue, or that end the program, are left out; the first of
    // the others is remembered, so that "--type 2" alone can be answered with the name of the
    // option that lacks its fraction.
    if (o != o_aide && o != o_version && o != o_reprise && o != o_sortie && o != o_fils && option_de_calcul.empty())
      option_de_calcul = nom_option(o);
    // A repeated option overwrites its field, so the last value given counts.
    if (Entier* champ = champ_naturel(o, demande, options)) {
      if (!lire_naturel(valeur, *champ))
        return refuser_l_usage(erreurs, nom_option(o) + " attend un entier positif, pas : " + std::string(valeur));
      // Zero is refused because Options uses 0 for "all expansions"; accepting it would lift the
      // limit instead of setting one.
      if (o == o_premieres && *champ == 0)
        return refuser_l_usage(erreurs, "--premieres attend un entier au moins égal à 1");
      premieres |= o == o_premieres;
      continue;
    }
    if ((o == o_precision || o == o_duree || o == o_sondes) && option_d_estimation.empty())
      option_d_estimation = nom_option(o);
    // Natural-number options have already gone back to the top of the loop, so only the remaining
    // ones need a case.
    switch (o) {
      case o_estimer:
        options.estimer = true;
        break;
      case o_plan:
        if (!lire_decimal(valeur, options.plan))
          return refuser_l_usage(erreurs, "--plan attend un nombre de secondes au-dessus de 0, pas : " + std::string(valeur));
        break;
      case o_prefixe:
        // emplace starts a new prefix, so a second --prefixe replaces the first rather than adding
        // to it.
        if (!lire_prefixe(valeur, demande.prefixe.emplace()))
          return refuser_l_usage(erreurs, "--prefixe attend x1,x2,...,xk, des entiers au moins égaux à 1 (le dernier "
                                          "aussi a..b, a.. ou ..b), pas : " + std::string(valeur));
        break;
      case o_precision:
        // The bound is tested while the value is still a percentage; the division below then
        // stores a fraction, so "2,5" ends as 0.025.
        if (!lire_decimal(valeur, options.objectif.precision) || options.objectif.precision >= 100)
          return refuser_l_usage(erreurs, "--precision attend un pourcentage au-dessus de 0 et sous 100, pas : " +
                                              std::string(valeur));
        options.objectif.precision /= 100;
        // Records that a stopping rule was given, as --duree and --sondes do; without one, the
        // default precision is set after the scan. --graine does not count as a stopping rule.
        arret_donne = true;
        break;
      case o_duree:
        if (!lire_decimal(valeur, options.objectif.secondes))
          return refuser_l_usage(erreurs, "--duree attend un nombre de secondes au-dessus de 0, pas : " +
                                              std::string(valeur));
        arret_donne = true;
        break;
      case o_sondes:
        if (!lire_nombre(valeur, options.objectif.sondes))
          return refuser_l_usage(erreurs, "--sondes attend un entier au moins égal à 1, pas : " + std::string(valeur));
        arret_donne = true;
        break;
      case o_graine: {
        Entier g;
        // Unlike --sondes, a seed may be 0, so lire_nombre, which starts at 1, does not fit here.
        if (!lire_naturel(valeur, g) || !fmpz_abs_fits_ui(g.get()))
          return refuser_l_usage(erreurs, "--graine attend un entier de 0 à 2^64 − 1, pas : " + std::string(valeur));
        options.objectif.graine = fmpz_get_ui(g.get());
        graine_donnee = true;
        break;
      }
      case o_aide:
        aide_demandee = true;
        break;
      case o_version:
        version_demandee = true;
        break;
      case o_reprise:
        // getopt accepts an empty value, as in "--reprise=", so it is refused here with the same
        // message as a missing one.
        if (valeur.empty()) return refuser_l_usage(erreurs, "--reprise attend un nom de fichier");
        options.reprise = std::string(valeur);
        break;
      case o_sortie:
        if (valeur.empty()) return refuser_l_usage(erreurs, "--sortie attend un nom de fichier");
        options.sortie = std::string(valeur);
        break;
      case o_parite:
        if (const auto p = lire_parite(valeur))
          demande.parite = *p;
        else
          return refuser_l_usage(erreurs, "--parite attend impaire ou paire, pas : " + std::string(valeur));
        break;
      case o_compter:
        demande.compter = true;
        break;
      case o_tous_ordres:
        demande.tous_ordres = true;
        break;
    }
  }
  // Acted on only after the whole line is read, so an unknown option beside --help is still
  // refused first.
  if (aide_demandee || version_demandee) {
    // The help and the version must stand alone. The message names the other argument: for "--help
    // 4/5" it is argv[2], for "4/5 --help" it is argv[1].
    if (argc > 2) {
      const std::string_view premier = argv[1];
      const bool seul = premier == "--help" || premier == "--version";
      return refuser_l_usage(erreurs, std::string("argument en trop : ") + argv[seul ? 2 : 1]);
    }
    sortie << (aide_demandee ? aide : "egyptiens " EGYPTIENS_VERSION "\n");
    // Flushing now means that a failed write shows in the stream's state before the caller acts on
    // the status.
    sortie.flush();
    return 0;
  }
  // Without a "--", optind equals argc by now and nothing is added.
  positionnels.insert(positionnels.end(), argv + optind, argv + argc);  // those after "--"
  if (positionnels.size() > 2) return refuser_l_usage(erreurs, std::string("argument en trop : ") + positionnels[2]);
  // Past this point, an option of the calculation implies that a fraction was given, which the
  // exclusions below build on.
  if (positionnels.empty() && !option_de_calcul.empty())
    return refuser_l_usage(erreurs, option_de_calcul + " demande une fraction P/Q");
  if (!positionnels.empty() && !lire_fraction(positionnels[0], demande.P, demande.Q)) {
    // Reached only when the fraction cannot be read; a leading minus gets a message that explains
    // why such a fraction is refused.
    const std::string fraction = positionnels[0];
    if (negatif(fraction))
      return refuser_l_usage(erreurs, "fraction négative : « " + fraction + " » (une fraction négative n'a pas de "
                                          "développement égyptien : attendu P/Q ou P, entiers au moins égaux à 1)");
    return refuser_l_usage(erreurs, "fraction illisible : « " + fraction +
                                        " » (attendu P/Q ou P, entiers au moins égaux à 1)");
  }
  if (positionnels.size() == 2 && !lire_naturel(positionnels[1], demande.n))
    return refuser_l_usage(erreurs, std::string("ordre illisible : « ") + positionnels[1] +
                                        " » (attendu 0 ou un entier au moins égal à 2)");
  if (premieres && demande.compter) return refuser_l_usage(erreurs, "--premieres et --compter s'excluent");
  if (demande.tous_ordres && !demande.compter)
    return refuser_l_usage(erreurs, "--tous-ordres compte chaque ordre : il va avec --compter");
  if (demande.tous_ordres && options.reprise)
    return refuser_l_usage(erreurs, "--tous-ordres ne garde pas de fichier de reprise : sans --reprise");
  if (!option_d_estimation.empty() && !options.estimer)
    return refuser_l_usage(erreurs, option_d_estimation + " ne sert qu'avec --estimer");
  if (graine_donnee && !options.estimer && options.plan == 0)
    return refuser_l_usage(erreurs, "--graine ne sert qu'avec --estimer ou --plan");
  // The chain names the first conflicting option, and --reprise is left by elimination, so a
  // condition added to the test needs its own arm here. --tous-ordres is not listed because it
  // already requires --compter, which is.
  if (options.plan != 0 && (options.estimer || premieres || demande.compter || options.reprise))
    return refuser_l_usage(erreurs, std::string(options.estimer ? "--estimer" : premieres ? "--premieres"
                                                : demande.compter ? "--compter" : "--reprise") + " et --plan s'excluent");
  if (options.estimer && (premieres || demande.compter))
    return refuser_l_usage(erreurs, std::string(premieres ? "--premieres" : "--compter") + " et --estimer s'excluent");
  if (options.estimer && options.reprise) return refuser_l_usage(erreurs, "--reprise et --estimer s'excluent");
  // The default of 1 %, written as a fraction like the value --precision stores. With --duree or
  // --sondes alone, no precision is imposed.
  if (options.estimer && !arret_donne) options.objectif.precision = 0.01;
  // Runs for the dialogue as well, with a Demande holding only its defaults and --fils, so a rule
  // in refuser that rejected the defaults would also keep the dialogue from starting.
  if (const auto refus = refuser(demande)) return refuser_l_usage(erreurs, nom_champ(refus->champ) + " : " + refus->raison);
  // The estimate and the plan have limits of their own, tested after the general ones; the text
  // passed in only tells the message which of the two is meant.
  if ((options.estimer || options.plan != 0) && !positionnels.empty())
    if (const auto refus = refuser_estimation(demande, options.plan != 0 ? "le plan" : "l'estimation"))
      return refuser_l_usage(erreurs, nom_champ(refus->champ) + " : " + refus->raison);
  // Copied out before the move below, which may leave `demande` without its values. The dialogue
  // needs the thread count too, and it gets no Demande.
  options.fils = demande.fils;
  if (!positionnels.empty()) options.demande = std::move(demande);
  return std::nullopt;
}

}  // namespace egyptiens
