// Fixed texts of the start of the program. A line written as empty holds one blank.
#include "dialogue/banniere.hpp"

namespace egyptiens {

namespace {

// Writes two fixed blocks of text, the opening banner and the longer explanations, to the stream
// the caller passes. Both public functions hand their whole text as a braced list to one helper,
// which writes the entries in order and ends each with a newline. Nothing is kept between calls
// and nothing is flushed here, so the text shows once the stream's buffer is next emptied. In
// programme the banner comes first, and the explanations follow only when the user answers 1.
void lignes(std::ostream& out, std::initializer_list<const char*> textes) {
  for (const char* t : textes) {
    // Testing the first character tells an empty text without measuring it, but it dereferences
    // the pointer, so a null entry must not be put in a list.
    out << (*t ? t : " ") << '\n';
  }
}

}  // namespace

void ecrire_banniere(std::ostream& out) {
  // The list holds bare pointers; string literals last for the whole run, so they remain valid
  // throughout the call.
  lignes(out, {
      "",
      "POUR MODIFIER LA TAILLE DU TEXTE : [TOUCHE CTRL] + [TOUCHE +/-]. PLEIN ECRAN : [F11] ",
      "",
      "",
      "   DEVELOPPEMENTS  EGYPTIENS  d'Ordre n d'une fraction  P/Q",
      "",
      "   P/Q = 1/x1 + 1/x2 + 1/x3 + ... + 1/xn ",
      "",
      "   Avec pour le Type 1 : x1 <= x2 <= x3 <= ... <= xn",
      "",
      "   Avec pour le Type 2 : x1 < x2 < x3 < ... < xn",
      "",
      "",
  });
}

void ecrire_explications(std::ostream& out) {
  // The conventions told here, such as 0 for no minimum or maximum and n = 0 for the shortest
  // expansion, are applied by demander_parametres: a change to its rules has to be carried into
  // this text.
  lignes(out, {
      "",
      "",
      "    Ce programme est ecrit en C++ ; il calcule de maniere exacte, sans jamais arrondir une fraction.",
      "    Il traite des entiers de taille quelconque et met à jour des fractions exactes au fil de la recherche ; pour de grandes valeurs, une recherche peut toutefois etre longue.",
      "",
      "    Ce programme permet de determiner tous les developpements egyptiens de longueur fixee n et de Type 1 ou 2, de n’importe quelle fraction P/Q, quand ils existent.",
      "    On peut aussi choisir un minimum pour la plus petite variable x1. En lui donnant la valeur 0, il n’y a pas de minimum (soit 1).",
      "    On peut fixer un maximum pour la plus grande variable xn. En lui donnant la valeur  0, il n’y a pas de maximum.",
      "    On peut aussi de choisir la parite des inconnues : Paire, Impaire ou Indifferente.",
      "",
      "    On a aussi la possibilite de controler l’affichage des resultats : tous ou par paquets de tailles variables ou seulement à intervalles reguliers dont on choisit la longueur.",
      "    Une fois, la fraction P/Q, le Type (1 ou 2), l’ordre n des developpements, la parite des inconnues, les valeurs du minimum et du maximum fixes, le logiciel verifie la compatibilite des donnees. ",
      "    Notamment, il verifie si P/Q ne depasse pas la valeur limite possible et aussi si la parite choisie est compatible avec celle des inconnues et la valeur de n.",
      "",
      "    Si l’on veut determiner les developpements egyptiens les plus courts possibles de type 1 ou 2, d’une fraction P/Q (avec eventuellement des contraintes de parite et d’extremums optionnelles), il suffit de rentrer la valeur 0 (zero) pour n en debut de calcul. Le programme determine la valeur de n la plus petite, pour laquelle un developpement au moins existe .",
      "    On peut choisir dans ce cas une valeur minimum et une valeur maximum pour n. En leur donnant la valeur 0, il n’y a pas de minimum ou de maximum pour n.",
      "",
      "    Les entrees sont securisees. Une entree incompatible est redemandee. Une entree incompatible ou une faute de frappe, ne bloque donc pas le logiciel.",
      "    La recherche utilise tous les coeurs de la machine ; à un terminal, [CTRL] + [C] arrete le calcul en cours sans quitter le programme.",
      "",
      "",
  });
}

}  // namespace egyptiens
