// The choice of a strategy for each problem posed: word arithmetic while q
// fits in 62 bits, fmpz beyond; trying the range or the divisors of q² in the
// window, walked or met in the middle, by an integer estimate of their costs.
#include "deux_termes/deux_termes.hpp"

#include <cmath>

#include "deux_termes/essais.hpp"

namespace egyptiens {

namespace {

// Relative costs in hundredths, tuned on whole runs of 1/1 in orders 7 and 8
// (bench_recherche): trying one value of a takes two word divisions, a divisor
// of the window about a third of that; below `seuil_factorisation` values,
// trying them beats even factoring q. The timings are flat around these values.
// Counts are whole numbers that saturate: the estimate needs no more.
constexpr std::uint64_t cout_essai = 100;
constexpr std::uint64_t cout_diviseur = 35;
constexpr std::uint64_t seuil_factorisation = 24;
// Past this many divisors the window would take long to list before its
// first pair comes out; trying the range gives the pairs as it goes. A
// window on two words is listed in pieces instead, whatever its size: its
// range then runs to 10^12 values and more.
constexpr std::uint64_t diviseurs_au_plus = 1 << 22;
// Past this many values of a, trying them takes longer than fmpz_factor on
// any q it may have to split (seconds for two primes of 90 and 110 bits).
constexpr std::uint64_t essais_au_plus = 1'000'000'000'000;
// Meeting in the middle pays once p sorts out most divisors and there are
// enough of them.
constexpr std::uint64_t rencontre_p_min = 16;
constexpr std::uint64_t rencontre_tau_min = 64;
// Its cost: each of its steps, and the setting up.
constexpr std::uint64_t cout_rencontre = 12;
constexpr std::uint64_t cout_rencontre_appel = 1000;
// On two words its matches are held until sorted: about this many at most,
// as many as a piece of the walk holds.
constexpr std::uint64_t rencontre_en_attente = 1 << 21;
// The filed divisors of the level's remainder: a key listed, with its share
// of the look-ups, and the setting up (an inverse modulo p); filed for a
// level of this many values at least, which repays their filing many times.
constexpr std::uint64_t cout_repertoire = 6;
constexpr std::uint64_t cout_repertoire_appel = 600;
constexpr std::uint64_t valeurs_par_repertoire = 1 << 16;

// a·b, or the largest u64 when that overflows.
inline u64 produit_sature(u64 a, u64 b) {
  u64 r;
  return __builtin_mul_overflow(a, b, &r) ? ~u64{0} : r;
}

}  // namespace

bool DeuxTermes::poser(const Entier& p, const Entier& q, const Entier& Min, const Entier& Max, const Donnees& d,
                       unsigned z, std::uint64_t g) {
  g_ = g;
  if (!reglage_.grands && p.est_mot() && q.est_mot() && Min.est_mot() && Max.est_mot())
    return poser_mot(p.mot(), q.mot(), Min.mot(), Max.mot(), d, z, g);
  mot_ = false;
  valeurs_ = grands_.poser(p, q, Min, Max, d, z, reglage_.elagage);
  return choisir();
}

bool DeuxTermes::poser_mot(u64 p, u64 q, u64 Min, u64 Max, const Donnees& d, unsigned z, std::uint64_t g) {
  mot_ = true;
  g_ = g;
  ProblemeMot& pb = probleme_;
  pb.d = &d;
  pb.z = z;
  pb.p = p;
  pb.q = q;
  pb.min = Min;
  pb.max = Max;
  pb.M = 0;
  if (d.M.est_mot()) {
    pb.M = d.M.mot();  // a word, as it mostly is: no call
  } else if (d.M != 0 && fmpz_bits(d.M.get()) <= 128) {
    pb.M = lire_mot(d.M);
  }
  if (reglage_.elagage) etroit_mot();
  valeurs_ = pb.max < pb.min ? 0 : (pb.max - pb.min) / z + 1;
  return choisir();
}

bool DeuxTermes::choisir() const {
  if (valeurs_ == 0) return false;
  switch (reglage_.strategie) {
    case Strategie::essais: return false;
    case Strategie::diviseurs:
    case Strategie::rencontre:
    case Strategie::repertoire: return true;
    case Strategie::choix: break;
  }
  return valeurs_ > seuil_factorisation;
}

// b <= M', the largest value of the parity up to M, leaves 1/a = p/q − 1/b
// at most p/q − 1/M', so a >= q·M'/(p·M' − q): Min rises to that, on the
// grid of Max.
void DeuxTermes::etroit_mot() {
  ProblemeMot& pb = probleme_;
  const Donnees& d = *pb.d;
  if (pb.M == 0 || !d.M.est_mot() || pb.max < pb.min) return;
  const u64 M = static_cast<u64>(pb.M) - (mauvaise_parite_mot(d, static_cast<u64>(pb.M)) ? 1 : 0);
  const u128 pM = static_cast<u128>(pb.p) * M;
  if (pM <= pb.q) {
    pb.min = pb.max + 1;
    return;
  }
  const u128 w = pM - pb.q;
  const u128 bas = (static_cast<u128>(pb.q) * M + w - 1) / w;
  if (bas <= pb.min) return;
  if (bas > pb.max) {
    pb.min = pb.max + 1;
    return;
  }
  pb.min = static_cast<u64>(bas) + (pb.max - static_cast<u64>(bas)) % pb.z;
}

bool DeuxTermes::factoriser_a_tout_prix() const {
  return reglage_.strategie != Strategie::essais && valeurs_ > essais_au_plus;
}

bool DeuxTermes::diviseurs_moins_chers(const Factorisation& f) {
  tau_ = 1;
  for (std::size_t j = 0; j < f.nombre; ++j) tau_ = produit_sature(tau_, 2 * f.exposants[j] + 1);
  const bool en_mots = mot_ || grands_.fenetre_en_mots();
  if (tau_ > diviseurs_au_plus && !en_mots) return false;
  const u64 p = mot_ ? probleme_.p : en_mots ? grands_.p_mot() : 0;
  // On two words the matches, about τ/(2p), may pass what the walk holds at
  // a time: that window is walked in pieces.
  const bool tenues = en_mots && (mot_ || tau_ / (2 * p) <= rencontre_en_attente);
  const Strategie s = reglage_.strategie;
  // The filed divisors of the level's remainder, when they serve: about τ_A
  // steps, against √(2τ) at least for the meeting, whose split is then not
  // needed.
  par_repertoire_ = false;
  u128 cout_par_repertoire = 0;
  if (tenues && !repertoire_.vide() && (s == Strategie::repertoire || s == Strategie::choix)) {
    if (const u64 pas = repertoire_.repartir(f, p, g_); pas != 0) {
      cout_par_repertoire = cout_repertoire_appel + static_cast<u128>(pas) * cout_repertoire;
      const auto rencontre_au_moins = static_cast<u128>(std::sqrt(2.0 * static_cast<double>(tau_)));
      par_repertoire_ = s == Strategie::repertoire ||
                        cout_par_repertoire < cout_rencontre_appel + rencontre_au_moins * cout_rencontre;
    }
  }
  const bool rencontre =
      s == Strategie::rencontre || s == Strategie::repertoire ||
      (s == Strategie::choix && p >= rencontre_p_min && tau_ >= rencontre_tau_min);
  par_rencontre_ = !par_repertoire_ && rencontre && tenues;
  const u64 pas_rencontre = par_rencontre_ ? rencontre_.repartir(f) : 0;
  if (pas_rencontre == 0) par_rencontre_ = false;
  const u128 cout_par_rencontre = cout_rencontre_appel + static_cast<u128>(pas_rencontre) * cout_rencontre;
  if (par_rencontre_ && cout_par_repertoire != 0 && cout_par_repertoire < cout_par_rencontre) {
    par_repertoire_ = true;
    par_rencontre_ = false;
  }
  if (s != Strategie::choix) return true;
  const u128 essais = static_cast<u128>(valeurs_) * cout_essai;
  return static_cast<u128>((tau_ + 1) / 2) * cout_diviseur < essais ||
         (par_rencontre_ && cout_par_rencontre < essais) || (par_repertoire_ && cout_par_repertoire < essais);
}

bool DeuxTermes::niveau_long(std::uint64_t valeurs) const {
  return reglage_.strategie == Strategie::repertoire ||
         (reglage_.strategie == Strategie::choix && valeurs >= valeurs_par_repertoire);
}

bool DeuxTermes::resoudre(const Factorisation* f, Entier& a, Entier& b, Receveur& receveur) {
  sortie_.compte = false;
  return trouver(f, a, b, receveur);
}

bool DeuxTermes::compter(const Factorisation* f, std::uint64_t& nombre, Entier& a, Entier& b, Entier& a_fin,
                         Entier& b_fin, Receveur& receveur) {
  sortie_.compte = true;
  sortie_.nombre = 0;
  sortie_.a_fin = &a_fin;
  sortie_.b_fin = &b_fin;
  const bool fini = trouver(f, a, b, receveur);
  nombre = sortie_.nombre;
  if (mot_ && nombre > 0) {
    ecrire_mot(a, sortie_.a_premier);
    ecrire_mot(b, sortie_.b_premier);
    ecrire_mot(a_fin, sortie_.a_dernier);
    ecrire_mot(b_fin, sortie_.b_dernier);
  }
  return fini;
}

bool DeuxTermes::trouver(const Factorisation* f, Entier& a, Entier& b, Receveur& receveur) {
  if (valeurs_ == 0) return true;
  sortie_.a = &a;
  sortie_.b = &b;
  sortie_.receveur = &receveur;
  const bool diviseurs = f != nullptr && reglage_.strategie != Strategie::essais && diviseurs_moins_chers(*f);
  Rencontre* const rencontre = par_rencontre_ ? &rencontre_ : nullptr;
  Repertoire* const repertoire = par_repertoire_ ? &repertoire_ : nullptr;
  if (!mot_) return diviseurs ? grands_.diviseurs(*f, rencontre, repertoire, sortie_) : grands_.essayer(f, sortie_);
  if (!diviseurs) return essayer(probleme_, sortie_);
  return fenetre_.trouver(probleme_, *f, tau_, rencontre, repertoire, sortie_);
}

}  // namespace egyptiens
