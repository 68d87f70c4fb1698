// One calculation asked for by arguments instead of the dialogue's answers.
// The command line and the Python module both come through here: the
// dialogue's rules and normalisation, then chercher with a receiver.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "arithmetique/entier.hpp"
#include "calcul/bilan.hpp"
#include "console/recepteur.hpp"
#include "console/veille.hpp"
#include "demande/prefixe.hpp"
#include "ordres/ordres.hpp"
#include "pilotes/moteur.hpp"

namespace egyptiens {

class Reprise;

struct Demande {
  Entier P = 1, Q = 1;
  Entier n;                     // 0: the smallest order
  Entier type = 1;              // 1: x1 <= ... <= xn, 2: strictly increasing
  unsigned parite = 0;          // 0 any, 1 odd, 2 even
  Entier minimum, maximum;      // 0 for none
  Entier ordre_min, ordre_max;  // the smallest order's interval, 0 for none
  Entier fils;                  // threads, 0: the cores the process may use
  bool compter = false;         // the count only, by the counting path
  bool tous_ordres = false;     // every order counted at once (with compter, under a maximum)
  std::optional<Prefixe> prefixe;  // only the expansions that begin with it
  Entier maximum_x1;            // x1 at most, 0 for none: the range a prefix leaves its rest
};

// The argument a refusal names.
enum class Champ { fraction, ordre, type, parite, minimum, maximum, ordre_min, ordre_max, fils, prefixe };
// Its name as Python's keyword ("ordre_min"); the command line makes its
// option of it.
std::string_view nom_du_champ(Champ c);

struct Refus {
  Champ champ;
  std::string raison;  // in French, without the argument's name
};

// The dialogue's rules on each field, and what an interval needs.
std::optional<Refus> refuser(const Demande& d);

// "P/Q" or "P", decimal digits of any length, both at least 1.
bool lire_fraction(std::string_view texte, Entier& P, Entier& Q);
// A natural number in decimal digits.
bool lire_naturel(std::string_view texte, Entier& v);
// "impaire" 1, "paire" 2.
std::optional<unsigned> lire_parite(std::string_view texte);

// Runs the calculation (refuser must have said nothing): every expansion it
// finds to `recepteur` in the dialogue's order, or, when counting, to none.
// `veille` may stop it and sees its progress; `reprise` keeps its checkpoint;
// `moteur` is the search's, its threads set by d.fils when given. Throws
// Incalculable when a limit keeps it from its end.
Bilan calculer(const Demande& d, Recepteur* recepteur, Veille* veille = nullptr, Reprise* reprise = nullptr,
               Moteur moteur = {});

// The number of expansions of the order d.n (not 0: refuser_estimation)
// estimated by probes until the objective is met or `veille` stops them.
BilanEstime estimer(const Demande& d, const Objectif& objectif, Veille* veille = nullptr, Moteur moteur = {});
// The count of d's order cut into pieces of at most `secondes` of CPU each,
// as prefixes of the whole (under d's own prefix when it has one), in the
// walk's order; or, when the order's checks or the prefix settle it, nothing
// to cut (`exact`, with the count and why).
struct MorceauDuPlan {
  Prefixe prefixe;
  double secondes = 0;
};
struct PlanDemande {
  std::vector<MorceauDuPlan> morceaux;
  double secondes = 0;
  bool exact = false;
  double developpements = 0;
  Raison raison = Raison::aucune;
  std::string explication;
  bool interrompu = false;
};
PlanDemande planifier(const Demande& d, double secondes, std::uint64_t graine, Veille* veille = nullptr,
                      Moteur moteur = {});

// What an estimate or a plan (`quoi`, for the message) needs beyond
// refuser: an order.
std::optional<Refus> refuser_estimation(const Demande& d, std::string_view quoi = "l'estimation");

// The reason as a short French sentence, empty for Raison::aucune.
std::string_view expliquer(Raison r);

}  // namespace egyptiens
