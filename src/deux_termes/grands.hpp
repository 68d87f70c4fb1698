// The two-term problem on unbounded integers (fmpz), for values past the
// words: the same two methods as on words, trying the range or walking the
// divisors of q² in the window, without the word path's shortcuts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "arithmetique/entier.hpp"
#include "calcul/donnees.hpp"
#include "deux_termes/factorisation.hpp"
#include "deux_termes/probleme_mot.hpp"
#include "deux_termes/rencontre.hpp"
#include "deux_termes/repertoire.hpp"
#include "deux_termes/sortie.hpp"

namespace egyptiens {

class Grands {
 public:
  // `mots`: the divisors of a window within two words are walked on them,
  // at most `par_morceau` at a time (0: as many as memory allows well).
  explicit Grands(bool mots = true, std::size_t par_morceau = 0)
      : mots_(mots), par_morceau_(par_morceau != 0 ? par_morceau : diviseurs_par_morceau) {}

  // Poses p/q = 1/a + 1/b for a from Max down to Min in steps of z, as
  // DeuxTermes::poser has it; with `elagage`, Min rises to what the maximum
  // leaves. Returns the number of values of a, saturated.
  std::uint64_t poser(const Entier& p, const Entier& q, const Entier& Min, const Entier& Max, const Donnees& d,
                      unsigned z, bool elagage);

  // The pairs by decreasing a, into `sortie`; false when the receiver stopped it.
  // `f`, the factorisation of q when known, lets the range be tried on words.
  bool essayer(const Factorisation* f, Sortie& sortie);
  // With `rencontre`, its split made for q, a window on two words is met in
  // the middle instead of walked; with `repertoire`, its split made for q
  // and p, looked up there.
  bool diviseurs(const Factorisation& f, Rencontre* rencontre, Repertoire* repertoire, Sortie& sortie);
  // Whether diviseurs takes the window of the posed problem on two words,
  // walked in pieces or met in the middle: then no count of divisors is too
  // large for it.
  bool fenetre_en_mots() const { return en_deux_mots_; }
  // p, when the window is on two words.
  u64 p_mot() const { return p_->mot(); }

 private:
  void etroit();
  bool en_deux_mots(const Entier& haut) const;
  bool convient();
  void generer(std::size_t i);
  void preparer_mot(const Factorisation& f);
  bool diviseurs_mot(const Factorisation& f, Rencontre* rencontre, Repertoire* repertoire, Sortie& sortie);
  bool emettre_mot(Sortie& sortie);
  bool essayer_mot(const Factorisation& f, Sortie& sortie);
  void generer_mot(std::size_t i, u128 u);
  template <class Essai>
  bool cribler(u128 a_max, u128 c0, u128 pas, u128 valeurs, unsigned deux, Sortie& sortie, Essai& essayer_valeur);
  void preparer_crible(u128 c0, u128 pas);
  std::int64_t marquer(u128 debut, u128 fin, u128 c, u128 pas);

  // The sieve of a long range tried on two words: weights in 1/1024 of a
  // bit, a slice of values at a time. A divisor of q² makes at most 126
  // marks, each rounded down by less than one.
  static constexpr u128 valeurs_criblees = 64;
  static constexpr std::uint64_t tranche_criblee = 4096;
  static constexpr double poids_d_un_bit = 1024;
  static constexpr auto poids_de_deux = static_cast<std::int64_t>(poids_d_un_bit);
  static constexpr std::int64_t marges_d_arrondi = 128;
  struct PuissanceCriblee {
    u128 m, prochain;  // r^j, and the next value's index it divides
    std::uint32_t poids;
  };
  std::vector<PuissanceCriblee> puissances_criblees_;
  std::vector<std::uint32_t> marques_;
  Entier c0_, pas_, m_, inverse_;

  // A window's divisors are held and sorted a piece at a time: 32 MB.
  static constexpr std::size_t diviseurs_par_morceau = std::size_t{1} << 21;
  const bool mots_;
  const std::size_t par_morceau_;
  bool plein_ = false;  // the piece being listed holds more than par_morceau_
  const Donnees* d_ = nullptr;
  unsigned z_ = 1;
  const Entier *p_ = nullptr, *q_ = nullptr, *min_ = nullptr, *max_ = nullptr;
  bool en_deux_mots_ = false;  // en_deux_mots(haut_), found by poser
  Entier q2_, a_, b_, t_, s_, bas_, haut_, min_etroit_;
  std::vector<Entier> premiers_, produits_, pile_, diviseurs_;
  std::vector<unsigned> puissances_;
  std::size_t nb_diviseurs_ = 0;
  std::vector<Entier> a_g_, b_g_;  // pairs kept by the divisors, in ordre_
  std::vector<std::size_t> ordre_;
  // The same on two words, when they suffice.
  std::vector<u128> premiers_mot_, produits_mot_, diviseurs_mot_, inverses_, limites_;
  u128 bas_mot_ = 0, haut_mot_ = 0;
};

}  // namespace egyptiens
