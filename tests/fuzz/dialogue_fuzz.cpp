// Fuzzes the whole dialogue: arbitrary bytes as standard input, one line per
// question. The driver keeps every search small by rewriting the answers to the
// questions that size it (order, P, Q, order range) when they are readable and
// out of a small range (P and Q up to 20, or 5000 for the fixed order 2);
// every other line reaches the program as it is.
//
// Checked for each input:
// - the run ends, without a crash or a sanitizer report;
// - the output is made only of the texts of the dialogue: banner, explanations
//   (right after the explanations question), questions, blank lines, solution
//   lines, headings, the fixed messages, and a final line end when input ran out;
// - exactly one question is written per line read, plus the one left waiting
//   when input runs out (status 1); status 0 only after the closing question;
// - every solution line is an expansion of the P/Q of its calculation, of its
//   order, Type and parity, within its minimum and maximum;
// - the fast enumeration on one thread, on three threads with tiny units, and
//   the reference enumeration write the same bytes.
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetique/rationnel.hpp"
#include "console/lire_entier.hpp"
#include "dialogue/programme.hpp"
#include "verifier.hpp"

namespace egyptiens {

namespace {

enum Question { aide, ordre, numerateur, denominateur, type, parite, mini, maxi, ordre_min, ordre_max,
                mode, pagination, fin, aucune };

constexpr std::string_view questions[] = {
    "   Afficher des explications :   Oui [1] / Non [0]   ?   : ",
    "   Ordre  n (n>1), [0] si inconnu ? : ",
    "   P  ? : ",
    "   Q  ? : ",
    "   Type  [1] ou [2]  ? : ",
    "   Parite  ( [1] : Impaire  / [2] : Paire  /  [0] : Indifferente )  ? : ",
    "   Minimum pour x1 / [0] sinon ? : ",
    "   Maximum pour xn / [0] sinon ? : ",
    "   Minimum pour n (>1) / [0] sinon ? : ",
    "   Maximum pour n (>1) / [0] sinon ? : ",
    "  Voir les solutuons  [ K = 0 (toutes) | K>0 (les K suivantes) | -K (de K en K)  |  K = -1 (Fin du calcul) ] , K ? : ",
    "  Voir les solutions  [ K = 0 (toutes) | K>0 (les K suivantes) | -K (de K en K)  |  K = -1 (Fin du calcul) ] , K ? : ",
    "    [1] : Nouveau calcul / [0] : Fin   ? : ",
};

constexpr std::string_view banniere =
    " \n"
    "POUR MODIFIER LA TAILLE DU TEXTE : [TOUCHE CTRL] + [TOUCHE +/-]. PLEIN ECRAN : [F11] \n"
    " \n"
    " \n"
    "   DEVELOPPEMENTS  EGYPTIENS  d'Ordre n d'une fraction  P/Q\n"
    " \n"
    "   P/Q = 1/x1 + 1/x2 + 1/x3 + ... + 1/xn \n"
    " \n"
    "   Avec pour le Type 1 : x1 <= x2 <= x3 <= ... <= xn\n"
    " \n"
    "   Avec pour le Type 2 : x1 < x2 < x3 < ... < xn\n"
    " \n"
    " \n";

constexpr std::string_view explications =
    " \n"
    " \n"
    "    Ce programme est ecrit en C++ ; il calcule de maniere exacte, sans jamais arrondir une fraction.\n"
    "    Il traite des entiers de taille quelconque et met \u00e0 jour des fractions exactes au fil de la recherche ; pour de grandes valeurs, une recherche peut toutefois etre longue.\n"
    " \n"
    "    Ce programme permet de determiner tous les developpements egyptiens de longueur fixee n et de Type 1 ou 2, de n\u2019importe quelle fraction P/Q, quand ils existent.\n"
    "    On peut aussi choisir un minimum pour la plus petite variable x1. En lui donnant la valeur 0, il n\u2019y a pas de minimum (soit 1).\n"
    "    On peut fixer un maximum pour la plus grande variable xn. En lui donnant la valeur  0, il n\u2019y a pas de maximum.\n"
    "    On peut aussi de choisir la parite des inconnues : Paire, Impaire ou Indifferente.\n"
    " \n"
    "    On a aussi la possibilite de controler l\u2019affichage des resultats : tous ou par paquets de tailles variables ou seulement \u00e0 intervalles reguliers dont on choisit la longueur.\n"
    "    Une fois, la fraction P/Q, le Type (1 ou 2), l\u2019ordre n des developpements, la parite des inconnues, les valeurs du minimum et du maximum fixes, le logiciel verifie la compatibilite des donnees. \n"
    "    Notamment, il verifie si P/Q ne depasse pas la valeur limite possible et aussi si la parite choisie est compatible avec celle des inconnues et la valeur de n.\n"
    " \n"
    "    Si l\u2019on veut determiner les developpements egyptiens les plus courts possibles de type 1 ou 2, d\u2019une fraction P/Q (avec eventuellement des contraintes de parite et d\u2019extremums optionnelles), il suffit de rentrer la valeur 0 (zero) pour n en debut de calcul. Le programme determine la valeur de n la plus petite, pour laquelle un developpement au moins existe .\n"
    "    On peut choisir dans ce cas une valeur minimum et une valeur maximum pour n. En leur donnant la valeur 0, il n\u2019y a pas de minimum ou de maximum pour n.\n"
    " \n"
    "    Les entrees sont securisees. Une entree incompatible est redemandee. Une entree incompatible ou une faute de frappe, ne bloque donc pas le logiciel.\n"
    "    La recherche utilise tous les coeurs de la machine ; \u00e0 un terminal, [CTRL] + [C] arrete le calcul en cours sans quitter le programme.\n"
    " \n"
    " \n";

constexpr std::string_view lignes_fixes[] = {
    " \n",
    "   Impossible dans ce cas.\n",
    "   P/Q est trop grand.\n",
    "   M est trop petit.\n",
    "   Pas de possibilite dans ce cas \n",
    "   Ordre trop grand : ses tableaux ne tiennent pas en memoire.\n",
};

// Output kept in a string that the driver reads while the program runs.
class Collecte : public std::streambuf {
 public:
  std::string texte;

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) texte.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    texte.append(s, static_cast<std::size_t>(n));
    return n;
  }
};

// One answer line as served: where the output stood, which question it answered.
struct Reponse {
  std::size_t position;
  Question question;
  std::optional<Entier> valeur;
};

Question question_posee(std::string_view sortie) {
  for (int q = 0; q < aucune; ++q)
    if (sortie.ends_with(questions[q])) return static_cast<Question>(q);
  return aucune;
}

// Serves the fuzz input one line per request, after the question has been
// written, and rewrites the answers that would make the search large.
class Entree : public std::streambuf {
 public:
  Entree(std::string_view octets, const std::string& sortie) : reste_(octets), sortie_(sortie) {}
  std::vector<Reponse> reponses;

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (reste_.empty()) return traits_type::eof();
    const std::size_t fin = reste_.find('\n');
    const std::size_t longueur = fin == std::string_view::npos ? reste_.size() : fin;
    const std::string_view ligne = reste_.substr(0, longueur);
    const bool fin_de_ligne = fin != std::string_view::npos;
    reste_.remove_prefix(longueur + (fin_de_ligne ? 1 : 0));

    const Question q = question_posee(sortie_);
    ligne_ = reecrire(q, ligne);
    // The program skips a byte order mark that opens the input.
    std::string_view lue = ligne_;
    if (reponses.empty() && lue.starts_with("\xEF\xBB\xBF")) lue.remove_prefix(3);
    reponses.push_back({sortie_.size(), q, lire_nombre(lue)});
    if (fin_de_ligne) ligne_ += '\n';
    setg(ligne_.data(), ligne_.data(), ligne_.data() + ligne_.size());
    if (ligne_.empty()) return traits_type::eof();
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string reecrire(Question q, std::string_view ligne) {
    const std::optional<Entier> v = lire_nombre(ligne);
    if (!v) return std::string(ligne);
    static const Entier enorme = Entier::depuis_chiffres("18446744073709551616");  // 2^64
    auto reste = [&](long m) {  // v mod m, v >= 0
      return Entier(*v - quotient(*v, Entier(m)) * Entier(m));
    };
    switch (q) {
      case ordre:  // 0, 2, 3, or too large for memory
        ordre_deux_ = *v == 2 || (*v >= 4 && *v < enorme && reste(4) == 2);
        if (*v >= 4 && *v < enorme) return reste(4).decimal();
        break;
      case ordre_min:
        ordre_min_enorme_ = *v >= enorme;
        if (*v >= 4 && *v < enorme) return (reste(2) + Entier(2)).decimal();
        break;
      case ordre_max:  // a largest order of 2 or 3, unless the smallest is beyond memory
        if (ordre_min_enorme_) break;
        if (*v == 0) return "3";
        if (*v >= 4) return (reste(2) + Entier(2)).decimal();
        break;
      case numerateur:  // a huge P only makes P/Q too large
        if (*v > plafond() && *v < enorme) return (reste(plafond()) + Entier(1)).decimal();
        break;
      case denominateur:
        if (*v > plafond()) return (reste(plafond()) + Entier(1)).decimal();
        break;
      default:
        break;
    }
    return std::string(ligne);
  }

  // Two terms cost about Q/P passes, three terms far more.
  long plafond() const { return ordre_deux_ ? 5000 : 20; }

  std::string_view reste_;
  const std::string& sortie_;
  std::string ligne_;
  bool ordre_min_enorme_ = false;
  bool ordre_deux_ = false;  // the order last given is 2
};

// Digits without leading zeros (one or more), at s[k]; advances k.
bool nombre(std::string_view s, std::size_t& k, Entier* valeur = nullptr) {
  const std::size_t debut = k;
  while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
  if (k == debut || s[debut] == '0') return false;
  if (valeur) *valeur = Entier::depuis_chiffres(std::string(s.substr(debut, k - debut)));
  return true;
}

bool lit(std::string_view s, std::size_t& k, std::string_view texte) {
  if (s.substr(k).starts_with(texte)) {
    k += texte.size();
    return true;
  }
  return false;
}

// "N  :  x1  |  x2  |  ...  |   \n" with N and every xj positive; returns the
// denominators.
std::optional<std::vector<Entier>> ligne_solution(std::string_view s, std::size_t& k) {
  std::size_t j = k;
  if (!nombre(s, j) || !lit(s, j, "  :  ")) return std::nullopt;
  std::vector<Entier> x;
  for (;;) {
    Entier v;
    if (!nombre(s, j, &v) || !lit(s, j, "  |  ")) return std::nullopt;
    x.push_back(v);
    if (lit(s, j, " \n")) break;
  }
  k = j;
  return x;
}

struct Passage {
  std::string sortie;
  int statut;
  std::vector<Reponse> reponses;
};

Passage executer(std::string_view octets, const Moteur& moteur) {
  Collecte collecte;
  std::ostream sortie(&collecte);
  Entree tampon(octets, collecte.texte);
  std::istream entree(&tampon);
  Console c{entree, sortie};
  const int statut = programme(c, moteur);
  sortie.flush();
  return {std::move(collecte.texte), statut, std::move(tampon.reponses)};
}

// An expansion of P/Q of the order in force (given, or announced by the
// heading), in the order of its Type, of its parity, within the minimum and
// the maximum.
void verifier_solution(const std::vector<Entier>& x, const std::optional<Entier> (&en_vigueur)[aucune],
                       const std::optional<Entier>& ordre_annonce) {
  for (Question q : {ordre, numerateur, denominateur, type, parite, mini, maxi}) VERIFIER(en_vigueur[q]);
  const Entier& n = *en_vigueur[ordre] != 0 ? *en_vigueur[ordre] : *ordre_annonce;
  VERIFIER(n == Entier(static_cast<slong>(x.size())));
  Rationnel somme;
  for (const Entier& d : x) somme.ajouter_inverse(d);
  VERIFIER(somme.numerateur() * *en_vigueur[denominateur] == somme.denominateur() * *en_vigueur[numerateur]);
  for (std::size_t j = 1; j < x.size(); ++j)
    VERIFIER(*en_vigueur[type] == 1 ? x[j] >= x[j - 1] : x[j] > x[j - 1]);
  for (const Entier& d : x) {
    if (*en_vigueur[parite] != 0) VERIFIER(d.est_pair() == (*en_vigueur[parite] == 2));
    if (*en_vigueur[maxi] != 0) VERIFIER(d <= *en_vigueur[maxi]);
  }
  VERIFIER(x[0] >= *en_vigueur[mini]);
}

void verifier(const Passage& p) {
  const std::string_view s = p.sortie;
  VERIFIER(p.statut == 0 || p.statut == 1);
  VERIFIER(s.starts_with(banniere));
  std::size_t k = banniere.size();
  std::size_t posees = 0, reponse = 0;
  Question derniere = aucune;
  // The last answer served to each question: up to a solution line, those of
  // its calculation.
  std::optional<Entier> en_vigueur[aucune];
  std::optional<Entier> ordre_annonce;
  while (k < s.size()) {
    for (; reponse < p.reponses.size() && p.reponses[reponse].position <= k; ++reponse) {
      const Reponse& r = p.reponses[reponse];
      if (r.question != aucune) en_vigueur[r.question] = r.valeur;
    }
    bool reconnu = false;
    for (int j = 0; j < aucune && !reconnu; ++j) {
      if (lit(s, k, questions[j])) {
        ++posees;
        derniere = static_cast<Question>(j);
        reconnu = true;
      }
    }
    if (reconnu) continue;
    if (derniere == aide && lit(s, k, explications)) {
      derniere = aucune;
      continue;
    }
    derniere = aucune;
    for (std::string_view l : lignes_fixes) reconnu = reconnu || lit(s, k, l);
    if (reconnu) continue;
    if (lit(s, k, "   Il faut au minimum   ")) {
      Entier n;
      VERIFIER(nombre(s, k, &n) && lit(s, k, "   fractions.\n"));
      VERIFIER(en_vigueur[ordre] && *en_vigueur[ordre] == 0);
      ordre_annonce = n;
      continue;
    }
    if (const auto x = ligne_solution(s, k)) {
      verifier_solution(*x, en_vigueur, ordre_annonce);
      continue;
    }
    // Only the line end written when input runs out may remain.
    VERIFIER(p.statut == 1 && k + 1 == s.size() && s[k] == '\n');
    ++k;
  }
  if (p.statut == 0) {
    VERIFIER(s.ends_with(questions[fin]));
    VERIFIER(posees == p.reponses.size());
  } else {
    VERIFIER(s.ends_with("\n") && s.size() >= 2);
    VERIFIER(question_posee(s.substr(0, s.size() - 1)) != aucune);
    VERIFIER(posees == p.reponses.size() + 1);
  }
}

}  // namespace

}  // namespace egyptiens

using namespace egyptiens;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
  Moteur seul(Methode::rapide);
  seul.fils = 1;
  const Passage rapide = executer(octets, seul);
  verifier(rapide);
  const Passage reference = executer(octets, Methode::reference);
  VERIFIER(reference.statut == rapide.statut);
  VERIFIER(reference.sortie == rapide.sortie);
  // Three threads with tiny units, so that every search is cut and joined.
  Moteur paralleles(Methode::rapide);
  paralleles.fils = 3;
  paralleles.petites_unites = true;
  paralleles.garder_les_fils = true;
  const Passage parallele = executer(octets, paralleles);
  VERIFIER(parallele.statut == rapide.statut);
  VERIFIER(parallele.sortie == rapide.sortie);
  return 0;
}
