// The doors' calculation: the fields checked as the dialogue checks its
// answers, turned into Donnees, and searched with the dialogue's own output
// thrown away, since the receiver takes the expansions.
#include "demande/demande.hpp"

#include <algorithm>
#include <limits>
#include <vector>
#include <sstream>
#include <streambuf>

#include "calcul/donnees.hpp"
#include "console/console.hpp"
#include "ordres/ordres.hpp"

namespace egyptiens {

namespace {

// Beyond this a thread count is a mistake rather than a machine.
constexpr slong fils_max = 4096;

// Where the dialogue's lines go when nobody reads them.
class Nulle final : public std::streambuf {
 protected:
  // The result must differ from eof even when c is eof, or the stream would set its error state
  // and later output would be refused.
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  // Claiming all n characters as written keeps the stream good.
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The console of a calculation asked for without the dialogue: no answers
// to read, its lines to nobody, what it finds to the receiver if any.
struct ConsoleMuette {
  // Console keeps references to the two streams and raw pointers to the rest, so it is declared
  // after the streams, and the three pointed-to objects must outlive this one.
  explicit ConsoleMuette(Veille* veille, Reprise* reprise = nullptr, Recepteur* recepteur = nullptr)
      : console{entree, sortie, veille, true, reprise, recepteur} {}
  Nulle nulle;
  std::ostream sortie{&nulle};
  // Empty, so a question asked here meets the end of input and lire_entier throws FinEntree
  // instead of waiting.
  std::istringstream entree;
  Console console;
};

// A count of 0 leaves the number of threads already in moteur. The narrowing is exact for the
// counts refuser lets through, at most 4096.
Moteur avec_ses_fils(Moteur moteur, const Demande& a) {
  if (a.fils != 0) moteur.fils = static_cast<unsigned>(fmpz_get_ui(a.fils.get()));
  return moteur;
}

// The rest's expansions, the prefix's fixed terms in front of each.
class RecepteurDevant final : public Recepteur {
 public:
  // Owns neither argument: devant is kept by reference and must outlive the receiver. suite may be
  // null as long as no expansion is ever sent here.
  RecepteurDevant(Recepteur* suite, const std::string& devant) : suite_(suite), devant_(devant) {}
  bool recevoir(std::string_view denominateurs) override {
    texte_.assign(devant_);
    texte_.append(denominateurs);
    return suite_->recevoir(texte_);
  }
  // Puts devant_ before each line of the batch: with "2  |  " in front, "3  |  6  |  \n" goes on
  // as "2  |  3  |  6  |  \n". The loop relies on every line ending in '\n', as Recepteur
  // requires, so that fin is always found and debut moves forward.
  bool recevoir_lignes(std::string_view lignes) override {
    if (devant_.empty()) return suite_->recevoir_lignes(lignes);
    texte_.clear();
    for (std::size_t debut = 0; debut < lignes.size();) {
      const std::size_t fin = lignes.find('\n', debut);
      texte_.append(devant_);
      texte_.append(lignes.substr(debut, fin + 1 - debut));
      debut = fin + 1;
    }
    return suite_->recevoir_lignes(texte_);
  }

 private:
  Recepteur* suite_;
  const std::string& devant_;
  std::string texte_;
};

// Stricter than the dialogue's lire_nombre: no sign, blank, underscore or digit of another script.
// This is the precondition of Entier::depuis_chiffres.
bool que_des_chiffres(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects a request that refuser has accepted; in particular Q must not be 0, since normaliser
// reduces the fraction.
Donnees donnees(const Demande& a) {
  Donnees d;
  d.P = a.P;
  d.Q = a.Q;
  d.n = a.n;
  d.T = a.type == 1 ? 0 : 1;
  d.Parite = a.parite;
  d.m = a.minimum;
  d.M = a.maximum;
  d.M1 = a.maximum_x1;
  // Order 1 is no order the search knows: from 1 is from the start.
  if (a.ordre_min > 1) d.minn = a.ordre_min;
  d.maxn = a.ordre_max;
  // Counting is the dialogue's interval mode with a step no count reaches:
  // only the first and the last expansions are ever shown.
  if (a.compter) fmpz_set_str(d.K.get(), "-1000000000000000000000000000000", 10);
  // Comes last because it works on the fields set above: 4/6 becomes 2/3, type 2 under a parity
  // becomes T = 2, and a minimum of 4 under odd parity becomes 5.
  normaliser(d);
  return d;
}

}  // namespace

// v is left unchanged when the text is refused.
bool lire_naturel(std::string_view texte, Entier& v) {
  if (!que_des_chiffres(texte)) return false;
  v = Entier::depuis_chiffres(std::string(texte));
  return true;
}

// A number without a bar is taken over 1. The fraction is not reduced here, and P and Q may have
// been overwritten even when the result is false, as with "3/0". A second bar is refused because
// it is no digit.
bool lire_fraction(std::string_view texte, Entier& P, Entier& Q) {
  const std::size_t barre = texte.find('/');
  if (barre == std::string_view::npos) {
    Q = 1;
    return lire_naturel(texte, P) && P >= 1;
  }
  return lire_naturel(texte.substr(0, barre), P) && lire_naturel(texte.substr(barre + 1), Q) && P >= 1 && Q >= 1;
}

// The results are the codes of Donnees::Parite; 0, for any parity, is never returned.
std::optional<unsigned> lire_parite(std::string_view texte) {
  if (texte == "impaire") return 1;
  if (texte == "paire") return 2;
  return std::nullopt;
}

// Returns the first objection only, or nothing when the request is acceptable. Apart from its
// clash with tous_ordres, the prefix is not examined here.
std::optional<Refus> refuser(const Demande& d) {
  if (d.P < 1 || d.Q < 1) return Refus{Champ::fraction, "P et Q doivent être des entiers au moins égaux à 1"};
  if (d.n < 0 || d.n == 1) return Refus{Champ::ordre, "l'ordre vaut 0 (le plus petit) ou au moins 2"};
  if (d.type != 1 && d.type != 2) return Refus{Champ::type, "le type vaut 1 ou 2"};
  if (d.parite > 2) return Refus{Champ::parite, "la parité est impaire ou paire"};
  if (d.minimum < 0) return Refus{Champ::minimum, "le minimum est un entier positif"};
  if (d.maximum < 0) return Refus{Champ::maximum, "le maximum est un entier positif"};
  // The bounds are compared as given, before normaliser may raise the minimum by one for the
  // parity.
  if (d.maximum != 0 && d.maximum < d.minimum) return Refus{Champ::maximum, "le maximum doit être au moins le minimum"};
  if (d.tous_ordres && d.maximum == 0)
    return Refus{Champ::maximum,
                 "compter chaque ordre demande un maximum : sans lui, les ordres sont en nombre infini"};
  if (d.tous_ordres && d.n != 0) return Refus{Champ::ordre, "chaque ordre est compté : l'ordre ne se donne pas"};
  // The programme counts every order under one maximum for all the terms.
  if (d.tous_ordres && d.prefixe) return Refus{Champ::prefixe, "les ordres ne se comptent pas tous d'un coup sous un préfixe"};
  const bool intervalle = d.ordre_min != 0 || d.ordre_max != 0;
  if (intervalle && d.n != 0)
    return Refus{d.ordre_min != 0 ? Champ::ordre_min : Champ::ordre_max,
                 "l'intervalle des ordres ne sert qu'à la recherche du plus petit ordre (ordre 0) et au compte de "
                 "chaque ordre"};
  if (d.ordre_min < 0) return Refus{Champ::ordre_min, "l'ordre minimum est un entier positif"};
  if (d.ordre_max < 0 || d.ordre_max == 1) return Refus{Champ::ordre_max, "l'ordre maximum vaut au moins 2"};
  if (d.ordre_max != 0 && d.ordre_max < d.ordre_min)
    return Refus{Champ::ordre_max, "l'ordre maximum doit être au moins l'ordre minimum"};
  if (d.fils < 0 || d.fils > fils_max) return Refus{Champ::fils, "le nombre de fils va jusqu'à 4096 (0 : tous les cœurs permis)"};
  return std::nullopt;
}

// With a prefix, the calculation is reduced to one on the remaining terms, which calls this
// function again, and its result is then put back in terms of the whole expansion.
Bilan calculer(const Demande& a, Recepteur* recepteur, Veille* veille, Reprise* reprise, Moteur moteur) {
  if (a.prefixe) {
    Demande reste;
    const Reste r = sous_le_prefixe(a, reste);
    if (r.connu) {
      // The answer is ignored because nothing is left to stop.
      if (recepteur && !a.compter && !r.ligne.empty()) recepteur->recevoir(r.ligne);
      return *r.connu;
    }
    RecepteurDevant devant(recepteur, r.devant);
    // A null receiver is passed on as null, so devant never forwards to one.
    Bilan b = calculer(reste, recepteur ? &devant : nullptr, veille, reprise, moteur);
    // An order of 0 means no expansion and must stay 0; otherwise a rest of order 3 under 2 fixed
    // terms gives order 5.
    if (b.ordre != 0) b.ordre += r.fixes;
    if (b.nombre == 0 && b.raison != Raison::aucune) b.explication = expliquer_sous_le_prefixe(b.raison, reste);
    return b;
  }
  Donnees d = donnees(a);
  ConsoleMuette muette(veille, reprise, a.compter ? nullptr : recepteur);
  if (a.tous_ordres) {
    // From order 2, as the search counts.
    constexpr std::size_t sans_fin = std::numeric_limits<std::size_t>::max();
    // A minimum too large for an index becomes the largest index, while 0 and 1 are raised to 2.
    const std::size_t bas = std::max<std::size_t>(a.ordre_min.en_taille().value_or(sans_fin), 2);
    const std::size_t haut = a.ordre_max == 0 ? sans_fin : a.ordre_max.en_taille().value_or(sans_fin);
    return compter_tous_les_ordres(muette.console, d, bas, haut);
  }
  moteur = avec_ses_fils(moteur, a);
  moteur.compte_seul = a.compter;
  return chercher(muette.console, d, moteur);
}

BilanEstime estimer(const Demande& a, const Objectif& objectif, Veille* veille, Moteur moteur) {
  if (a.prefixe) {
    Demande reste;
    const Reste r = sous_le_prefixe(a, reste);
    if (!r.connu) {
      BilanEstime b = estimer(reste, objectif, veille, moteur);
      if (b.raison != Raison::aucune) b.explication = expliquer_sous_le_prefixe(b.raison, reste);
      return b;
    }
    BilanEstime b;
    b.exact = true;
    // A count beyond 2^53 may lose its last digits as a double.
    b.sondage.developpements = fmpz_get_d(r.connu->nombre.get());
    b.raison = r.connu->raison;
    b.explication = r.connu->explication;
    return b;
  }
  Donnees d = donnees(a);
  ConsoleMuette muette(veille);
  return egyptiens::estimer(muette.console, d, avec_ses_fils(moteur, a), objectif);
}

PlanDemande planifier(const Demande& a, double secondes, std::uint64_t graine, Veille* veille, Moteur moteur) {
  PlanDemande p;
  Demande reste;
  // Points to the request actually planned: a itself, or reste once a prefix has been taken off.
  const Demande* calcul = &a;
  Reste r;
  if (a.prefixe) {
    r = sous_le_prefixe(a, reste);
    if (r.connu) {
      p.exact = true;
      p.developpements = fmpz_get_d(r.connu->nombre.get());
      p.raison = r.connu->raison;
      p.explication = r.connu->explication;
      return p;
    }
    calcul = &reste;
  }
  Donnees d = donnees(*calcul);
  ConsoleMuette muette(veille);
  // The thread count is read from a, even when the rest is what gets planned.
  const PlanOrdre po = egyptiens::planifier(muette.console, d, avec_ses_fils(moteur, a), secondes, graine);
  if (po.exact) {
    p.exact = true;
    p.developpements = po.developpements;
    p.raison = po.raison;
    if (a.prefixe && p.raison != Raison::aucune) p.explication = expliquer_sous_le_prefixe(p.raison, reste);
    return p;
  }
  p.interrompu = po.plan.interrompu;
  p.secondes = po.plan.secondes;
  for (const Morceau& m : po.plan.morceaux) {
    MorceauDuPlan& x = p.morceaux.emplace_back();
    x.secondes = m.secondes;
    Prefixe& f = x.prefixe;
    if (a.prefixe) f.fixes = a.prefixe->fixes;
    // Indexes start at 1: a unit with b = 3 fixes prefixe[1] and prefixe[2], and its range bears
    // on level 3. These terms follow those of the requested prefix.
    for (std::size_t j = 1; j < m.unite.b; ++j) f.fixes.push_back(m.unite.prefixe[j]);
    // A bound of 0 stands for an open end.
    f.bas = m.ouvert_en_bas ? Entier() : m.unite.bas;
    f.haut = m.ouvert_en_haut ? Entier() : m.unite.haut;
    // The rest's first level keeps the bounds the prefix gave its last term.
    if (a.prefixe && m.unite.b == 1) {
      if (m.ouvert_en_bas) f.bas = a.prefixe->bas;
      if (m.ouvert_en_haut) f.haut = a.prefixe->haut;
    }
    if (f.bas == 0 && f.haut == 0) {
      // A whole level is the value above it alone, or, at the top, "1..".
      if (f.fixes.size() > (a.prefixe ? a.prefixe->fixes.size() : 0)) {
        // With nothing fixed by the request, fixed terms 3, 7 and an open range become fixed term
        // 3 and the range 7 to 7.
        f.bas = f.haut = f.fixes.back();
        f.fixes.pop_back();
      } else {
        f.bas = 1;
      }
    }
  }
  return p;
}

// Complements refuser, which accepts order 0 as the search for the smallest order. quoi opens the
// message as its subject.
std::optional<Refus> refuser_estimation(const Demande& d, std::string_view quoi) {
  if (d.n == 0) return Refus{Champ::ordre, std::string(quoi) + " demande un ordre, au moins égal à 2"};
  return std::nullopt;
}

std::string_view nom_du_champ(Champ c) {
  constexpr std::string_view noms[] = {"fraction", "ordre", "type", "parite", "minimum", "maximum",
                                       "ordre_min", "ordre_max", "fils", "prefixe"};
  // The enumerator's value is the index, so noms must follow the order of Champ.
  return noms[static_cast<int>(c)];
}

// Indexed by value too: a new Raison needs its text at the same position. Raison::aucune gives an
// empty text.
std::string_view expliquer(Raison r) {
  constexpr std::string_view textes[] = {
      "",
      "impossible dans ce cas (parité impaire et Q pair)",
      "P/Q est trop grand pour cet ordre",
      "le maximum est trop petit pour cet ordre",
      "pas de possibilité dans ce cas",
  };
  return textes[static_cast<int>(r)];
}

}  // namespace egyptiens
