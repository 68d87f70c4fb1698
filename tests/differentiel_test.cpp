// The fast enumeration against the plain level loop: the same answers, drawn
// at random from a fixed seed, must give the same output byte for byte and the
// same exit status, under every branch the fast search can take, on one
// thread and on several with tiny units (cut at every pass, so that cutting,
// joining, counting and stopping all happen on these small cases).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "arithmetique/entier.hpp"
#include "arithmetique/rationnel.hpp"
#include "dialogue/programme.hpp"

namespace egyptiens {

namespace {

constexpr std::uint64_t graine = 20261218;
constexpr int nombre_de_cas = 3000;

struct Resultat {
  std::string sortie;
  int statut;
};

Resultat executer(const std::string& reponses, const Moteur& moteur) {
  std::istringstream entree(reponses);
  std::ostringstream sortie;
  Console c{entree, sortie};
  const int statut = programme(c, moteur);
  return {sortie.str(), statut};
}

class Tirage {
 public:
  explicit Tirage(std::uint64_t g) : gen_(g) {}

  long entre(long a, long b) { return std::uniform_int_distribution<long>(a, b)(gen_); }
  bool pile(int pour_cent) { return entre(1, 100) <= pour_cent; }

  // A number of about `bits` bits, as decimal text.
  std::string grand(int bits) {
    Entier v(1);
    for (int b = 1; b < bits; ++b) {
      v *= Entier(2);
      if (pile(50)) v += Entier(1);
    }
    return v.decimal();
  }

 private:
  std::mt19937_64 gen_;
};

// The paging answers: page sizes, a non-number, then all mode, interval mode
// or the end, after which no more questions come.
std::vector<std::string> pagination(Tirage& t) {
  std::vector<std::string> r;
  const long combien = t.entre(0, 3);
  for (long j = 0; j < combien; ++j) {
    static const char* const pages[] = {"1", "2", "3", "x"};
    r.push_back(pages[t.entre(0, 3)]);
  }
  static const char* const fins[] = {"0", "-1", "-2", "-3", "-5"};
  r.push_back(fins[t.entre(0, 4)]);
  return r;
}

std::size_t occurrences(const std::string& texte, const std::string& motif) {
  std::size_t n = 0;
  for (std::size_t j = texte.find(motif); j != std::string::npos; j = texte.find(motif, j + 1)) ++n;
  return n;
}

std::string valeur_K(Tirage& t) {
  const long c = t.entre(0, 19);
  if (c < 6) return "0";
  if (c < 11) return std::to_string(t.entre(1, 4));
  if (c < 12) return "-1";
  if (c < 17) return std::to_string(-t.entre(2, 6));
  return c < 18 ? "100000000000000000000000" : "-100000000000000000000000";
}

// One calculation on small numbers, which the level loop finishes at once.
void calcul_petit(Tirage& t, std::vector<std::string>& r) {
  const long c = t.entre(0, 99);
  const long n = c < 25 ? 2 : c < 55 ? 3 : c < 80 ? 4 : c < 88 ? 5 : 0;
  const long P = t.entre(1, 9), Q = t.entre(1, n >= 4 || n == 0 ? 12 : 30);
  const long type = t.entre(1, 2), parite = t.entre(0, 2);
  const long m = t.pile(50) ? 0 : t.entre(1, 8);
  long M = t.pile(50) ? 0 : t.entre(m, m + 60);
  if (n == 5 && M == 0) M = t.entre(std::max(m, 1L), m + 30);
  r.push_back(std::to_string(n));
  r.push_back(std::to_string(P));
  r.push_back(std::to_string(Q));
  r.push_back(std::to_string(type));
  r.push_back(std::to_string(parite));
  r.push_back(std::to_string(m));
  // Now and then a maximum past every denominator, beyond 2^62 and 2^64.
  static const char* const immenses[] = {"9223372036854775817", "1267650600228229401496703205376"};
  r.push_back(M == 0 && n != 0 && t.pile(10) ? immenses[t.entre(0, 1)] : std::to_string(M));
  if (n == 0) {
    const long minn = t.pile(50) ? 0 : t.entre(2, 4);
    const long bas = minn == 0 ? 2 : minn;
    // Without a largest order the loop runs until some order has an
    // expansion: kept to cases where one comes early.
    const bool libre = parite == 0 && m <= 3 && M == 0 && P <= Q && t.pile(30);
    r.push_back(std::to_string(minn));
    r.push_back(libre ? "0" : std::to_string(t.entre(bas, bas + 2)));
  }
  r.push_back(valeur_K(t));
}

bool unitaire(const Rationnel& s) { return s.numerateur() == 1; }

// Whether s, a sum of k small unit fractions, is also a sum of fewer. If it
// were, the search would reach a remainder as small as the large term, whose
// range of values the level loop could not try to the end.
bool plus_court(const Rationnel& s, long k) {
  if (k >= 2 && unitaire(s)) return true;
  if (k < 3) return false;
  for (long y = 1; y <= 40; ++y) {
    Rationnel reste = s;
    reste.retirer_inverse(Entier(y));
    if (reste.numerateur().signe() > 0 && unitaire(reste)) return true;
  }
  return false;
}

// A calculation whose denominators pass 2^62 or 2^64: P/Q is the sum of a few
// small unit fractions and one large one, so the ranges stay short.
void calcul_grand(Tirage& t, std::vector<std::string>& r) {
  const long n = t.entre(2, 4);
  std::vector<Entier> x;
  Rationnel petite;
  do {
    x.clear();
    petite = Rationnel();
    long precedent = 2;
    for (long j = 1; j < n; ++j) {
      precedent = t.entre(precedent, precedent + 6);
      x.emplace_back(precedent);
      petite.ajouter_inverse(x.back());
    }
  } while (plus_court(petite, n - 1));
  x.push_back(Entier::depuis_chiffres(t.grand(static_cast<int>(t.entre(58, 80)))));
  Entier P(0), Q(1);
  for (const Entier& v : x) {
    P = P * v + Q;  // P/Q + 1/v
    Q = Q * v;
  }
  const long type = t.entre(1, 2), parite = t.pile(70) ? 0 : t.entre(1, 2);
  r.push_back(std::to_string(n));
  r.push_back(P.decimal());
  r.push_back(Q.decimal());
  r.push_back(std::to_string(type));
  r.push_back(std::to_string(parite));
  r.push_back("0");
  if (t.pile(70)) {
    r.push_back("0");
  } else {
    Entier M = x.back();
    M += Entier(t.entre(-2, 2));
    r.push_back(M.decimal());
  }
  r.push_back(valeur_K(t));
}

// A calculation under a maximum near the edges of the pruning by it: P/Q is
// the sum of an expansion of packed denominators, and M is drawn around its
// largest one, at the smallest value that leaves room for n terms, or loose.
void calcul_borne(Tirage& t, std::vector<std::string>& r) {
  const long c = t.entre(0, 99);
  const long n = c < 30 ? 3 : c < 65 ? 4 : c < 88 ? 5 : 6;
  const long type = t.entre(1, 2), parite = t.entre(0, 2);
  const long z = parite == 0 ? 1 : 2, T = type == 1 ? 0 : z;
  const long plafond = n <= 4 ? 60 : n == 5 ? 26 : 18;
  std::vector<long> x;
  do {
    x.clear();
    long v = t.entre(1, 6);
    if ((parite == 1 && v % 2 == 0) || (parite == 2 && v % 2 == 1)) ++v;
    for (long j = 0; j < n; ++j) {
      x.push_back(v);
      v += T + (t.pile(50) ? 0 : z * t.entre(1, j + 2 < n ? 2 : 6));
    }
  } while (x.back() > plafond);
  Rationnel somme;
  for (const long v : x) somme.ajouter_inverse(Entier(v));
  const long m = t.pile(40) ? 0 : t.entre(1, x.front());
  long bas = std::max(m, 1L);
  if ((parite == 1 && bas % 2 == 0) || (parite == 2 && bas % 2 == 1)) ++bas;
  const long d = t.entre(0, 9);
  long M = d == 0 ? x.back() - 1
           : d <= 2 ? x.back()
           : d == 3 ? x.back() + 1
           : d == 4 ? x.back() + t.entre(2, 6)
           : d == 5 ? bas + (n - 1) * T + t.entre(-1, 2)
           : d == 6 ? x[n - 2]
           : d <= 8 ? x.back() + t.entre(10, 100)
                    : 2 * x.back();
  M = std::max({M, m, 1L});
  r.push_back(std::to_string(n));
  r.push_back(somme.numerateur().decimal());
  r.push_back(somme.denominateur().decimal());
  r.push_back(std::to_string(type));
  r.push_back(std::to_string(parite));
  r.push_back(std::to_string(m));
  r.push_back(std::to_string(M));
  r.push_back(valeur_K(t));
}

std::string texte(const std::vector<std::string>& reponses) {
  std::string t;
  for (const std::string& v : reponses) t += v + "\n";
  return t;
}

// One or two calculations. Each keeps only the paging answers that its
// questions take (counted on a first run), so that the next answers still
// meet the questions they were drawn for.
std::string reponses_du_cas(Tirage& t) {
  std::vector<std::string> r{"0"};
  const long calculs = t.entre(1, 2);
  for (long j = 0; j < calculs; ++j) {
    std::vector<std::string> calcul;
    const long genre = t.entre(0, 99);
    if (genre < 15)
      calcul_grand(t, calcul);
    else if (genre < 45)
      calcul_borne(t, calcul);
    else
      calcul_petit(t, calcul);
    std::vector<std::string> pages = pagination(t);
    std::vector<std::string> essai{"0"};
    essai.insert(essai.end(), calcul.begin(), calcul.end());
    essai.insert(essai.end(), pages.begin(), pages.end());
    essai.push_back("0");
    const std::string sortie = executer(texte(essai), Methode::reference).sortie;
    pages.resize(std::min(pages.size(), occurrences(sortie, "  Voir les solutions  [")));
    r.insert(r.end(), calcul.begin(), calcul.end());
    r.insert(r.end(), pages.begin(), pages.end());
    r.push_back(j + 1 < calculs ? "1" : "0");
  }
  return texte(r);
}

std::string premiere_difference(const std::string& a, const std::string& b) {
  std::size_t j = 0;
  while (j < a.size() && j < b.size() && a[j] == b[j]) ++j;
  const std::size_t debut = a.rfind('\n', j == 0 ? 0 : j - 1);
  const std::size_t d = debut == std::string::npos ? 0 : debut + 1;
  return "reference: \"" + a.substr(d, 120) + "\"\nrapide:    \"" + b.substr(d, 120) + "\"";
}

struct Variante {
  Moteur moteur;
  const char* nom;
};

Moteur en_parallele(Moteur m, unsigned fils) {
  m.fils = fils;
  m.petites_unites = true;
  m.garder_les_fils = true;
  return m;
}

TEST(Differentiel, RapideCommeLaReferenceSurDesCasAuHasard) {
  Moteur rapide(Methode::rapide);
  rapide.garder_les_fils = true;
  // The fast search held to each branch of the two-term solver in turn: always
  // trying the range, always the divisors one by one, meeting in the middle,
  // looking the filed divisors of each level's remainder up wherever they
  // serve, the general (fmpz) path for word-sized values, and that with the
  // divisors; without the pruning by the maximum; and listing every pair of
  // a two-term problem where the sink would take them as a count, with each
  // new remainder's denominator factored without the sieve.
  const Reglage grands{.grands = true};
  const Variante variantes[] = {{rapide, "rapide"},
                                {Reglage{.strategie = Strategie::essais}, "rapide_essais"},
                                {Reglage{.strategie = Strategie::diviseurs}, "rapide_diviseurs"},
                                {Reglage{.strategie = Strategie::rencontre}, "rapide_rencontre"},
                                {Reglage{.strategie = Strategie::repertoire}, "rapide_repertoire"},
                                {grands, "rapide_grands"},
                                {Reglage{.strategie = Strategie::diviseurs, .grands = true}, "rapide_grands_diviseurs"},
                                {Reglage{.elagage = false}, "rapide_sans_elagage"},
                                {Reglage{.compter = false, .crible = false}, "rapide_sans_comptage_ni_crible"}};
  // Each case also runs on one of these, in turn.
  const Variante paralleles[] = {{en_parallele(Methode::rapide, 2), "rapide_2_fils"},
                                 {en_parallele(Methode::rapide, 3), "rapide_3_fils"},
                                 {en_parallele(Methode::rapide, 8), "rapide_8_fils"},
                                 {en_parallele(grands, 3), "rapide_grands_3_fils"},
                                 {en_parallele(Reglage{.strategie = Strategie::essais}, 3), "rapide_essais_3_fils"}};
  Tirage t(graine);
  int echecs = 0;
  for (int cas = 0; cas < nombre_de_cas && echecs < 5; ++cas) {
    const std::string reponses = reponses_du_cas(t);
    const Resultat attendu = executer(reponses, Methode::reference);
    std::vector<Variante> essais(std::begin(variantes), std::end(variantes));
    essais.push_back(paralleles[cas % std::size(paralleles)]);
    for (const Variante& v : essais) {
      const Resultat obtenu = executer(reponses, v.moteur);
      if (obtenu.sortie == attendu.sortie && obtenu.statut == attendu.statut) continue;
      ++echecs;
      ADD_FAILURE() << "seed " << graine << ", case " << cas << ", method " << v.nom << "\nanswers:\n"
                    << reponses << "status " << attendu.statut << " / " << obtenu.statut << "\n"
                    << premiere_difference(attendu.sortie, obtenu.sortie);
    }
  }
}

}  // namespace

}  // namespace egyptiens
