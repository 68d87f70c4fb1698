// The four display modes: K = 0 all, K > 0 pages of K, K < -1 every -K-th,
// K = -1 stop.
#include "affichage/pagination.hpp"

#include <algorithm>
#include <charconv>

#include "console/lire_entier.hpp"
#include "console/recepteur.hpp"

namespace egyptiens {

namespace {

// What voir_toutes numbers before it writes.
constexpr std::size_t tranche_ecrite = std::size_t{1} << 16;

}  // namespace

void debut_pagination(Calcul& k) {
  k.r.K1 = k.d.K;
  k.r.sol0 = 0;
}

bool montrer(Calcul& k, const Entier& sol, const Denominateurs& x) {
  if (Recepteur* recepteur = k.console.recepteur) {
    static thread_local std::string tampon;
    tampon.clear();
    x.ecrire(tampon);
    return recepteur->recevoir(tampon);
  }
  solution(k.console.sortie, sol, k.r.nn, x, k.r.n2);
  return true;
}

void voir_solution(Calcul& k, const Denominateurs& x) {
  Recherche& r = k.r;
  Entier& K = k.d.K;
  bool suite = true;
  if (K == 0) {
    suite = montrer(k, r.sol, x);
  } else if (K < -1) {
    if (r.sol == 1 || r.sol.est_multiple_de(K)) {
      suite = montrer(k, r.sol, x);
      r.sol0 = r.sol;
    }
  } else if (K > 0) {
    std::ostream& out = k.console.sortie;
    solution(out, r.sol, r.nn, x, r.n2);
    if (r.sol >= r.K1) {
      out << " \n";
      Veille* veille = k.console.veille;
      if (veille) veille->avant_question();
      K = lire_entier(k.console,
                      "  Voir les solutions  [ K = 0 (toutes) | K>0 (les K suivantes) | -K (de K en K)  |  K = -1 (Fin du calcul) ] , K ? : ");
      if (veille) veille->apres_question();
      out << " \n";
      if (K > 0)
        r.K1 += K;
      else if (K == -1)
        r.i = 0;
    }
  }
  if (!suite) {
    // The receiver has what it wanted: no further expansion, no further order.
    r.i = 0;
    r.stop1 = 1;
  }
}

bool voir_toutes(Calcul& k, std::string_view lignes) {
  Recherche& r = k.r;
  if (k.d.K != 0 || (r.n2 == 0 && r.sol == 0) || COEFF_IS_MPZ(*r.sol.get())) return false;
  std::uint64_t sol = fmpz_get_ui(r.sol.get());
  if (sol + lignes.size() >= (std::uint64_t{1} << 62)) return false;
  if (Recepteur* recepteur = k.console.recepteur) {
    fmpz_set_ui(r.sol.get(), sol + static_cast<std::uint64_t>(std::count(lignes.begin(), lignes.end(), '\n')));
    if (!recepteur->recevoir_lignes(lignes)) {
      r.i = 0;
      r.stop1 = 1;
    }
    return true;
  }
  // Written a slice at a time: a piece holds megabytes at times (a unit at
  // the head publishes whatever it found between two checks), and a copy
  // of it kept for the next would weigh as much again, outside the budget.
  static thread_local std::string tampon;
  tampon.clear();
  for (std::size_t debut = 0; debut < lignes.size();) {
    const std::size_t fin = lignes.find('\n', debut);
    char chiffres[24];
    tampon.append(chiffres, std::to_chars(chiffres, chiffres + sizeof chiffres, ++sol).ptr);
    tampon += "  :  ";
    tampon.append(lignes.substr(debut, fin - debut));
    tampon += " \n";
    debut = fin + 1;
    if (tampon.size() >= tranche_ecrite || debut >= lignes.size()) {
      k.console.sortie.write(tampon.data(), static_cast<std::streamsize>(tampon.size()));
      tampon.clear();
    }
  }
  fmpz_set_ui(r.sol.get(), sol);
  return true;
}

void voir_derniere(Calcul& k, const Denominateurs& x0) {
  if (k.d.K < -1 && k.r.sol0 != k.r.sol) montrer(k, k.r.sol, x0);
}

std::vector<Entier> rangs_montres(const Calcul& k, const Entier& c) {
  // The numbers shown: 1, and the multiples of -K (at least 2); their ranks
  // in the block.
  const Entier pas = -k.d.K;
  const Entier& debut = k.r.sol;
  std::vector<Entier> rangs;
  if (debut == 0 && c > 0) rangs.emplace_back(1);
  Entier m = quotient(debut, pas);
  m += 1;
  m *= pas;
  for (Entier fin = debut + c; m <= fin; m += pas) rangs.push_back(m - debut);
  return rangs;
}

void voir_compte(Calcul& k, const Entier& c, const ExtractionRangs& extraire) {
  Recherche& r = k.r;
  const std::vector<Entier> rangs = rangs_montres(k, c);
  std::vector<std::string> textes;
  if (!rangs.empty()) extraire(rangs, textes);
  for (std::size_t j = 0; j < rangs.size(); ++j) {
    const Entier numero = r.sol + rangs[j];
    montrer(k, numero, DenominateursTexte(textes.at(j)));
    r.sol0 = numero;
  }
  r.sol += c;
}

void voir_bloc(Calcul& k, std::uint64_t c, const Denominateurs& premier, const Denominateurs& dernier,
               const Extraction& extraire) {
  Entier compte;
  fmpz_set_ui(compte.get(), c);
  voir_compte(k, compte, [&](const std::vector<Entier>& rangs, std::vector<std::string>& textes) {
    std::vector<std::uint64_t> autres;
    for (const Entier& v : rangs)
      if (v != 1 && v.mot() != c) autres.push_back(v.mot());
    std::vector<std::string> extraits;
    if (!autres.empty()) extraire(autres, extraits);
    std::size_t suivant = 0;
    for (const Entier& v : rangs) {
      textes.emplace_back();
      if (v == 1)
        premier.ecrire(textes.back());
      else if (v.mot() == c)
        dernier.ecrire(textes.back());
      else
        textes.back() = std::move(extraits.at(suivant++));
    }
  });
}

}  // namespace egyptiens
