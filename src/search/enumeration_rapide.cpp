// The level loop down to depth n − 2, where the two-term solver settles the
// last two denominators at once. Each level keeps its remainder (one
// subtraction per value, no give-back) and, when asked, the factorisation of
// its denominator, which the level below reuses to factor its own.
#include "search/enumeration_rapide.hpp"

#include <memory>
#include <new>
#include <vector>

#include "display/pagination.hpp"
#include "search/enumeration.hpp"
#include "search/factorisation.hpp"

namespace {

struct Niveau {
  Entier p, q;  // remainder once x[1..k] are fixed, in lowest terms
  Factorisation f;
  int etat = 0;  // factorisation of q: 0 not tried, 1 in f, -1 too costly
};

class Parcours final : public Receveur {
 public:
  Parcours(Calcul& k, Reglage reglage)
      : k_(k), r_(k.r), d_(k.d), n_(k.r.nn), niveaux_(n_ >= 3 ? n_ - 1 : 1), solveur_(reglage) {}

  void executer() {
    niveaux_[0].p = d_.P;
    niveaux_[0].q = d_.Q;
    if (n_ == 2) {
      // The whole order is one two-term problem on level 1.
      deux_termes(0, r_.Min[1], r_.Max[1]);
    } else {
      fixer(1);
      while (pas()) {
      }
    }
    r_.i = 0;
    voir_derniere(k_);
  }

 private:
  // One pass at depth i: descend, or settle the last two levels, then step
  // back. False when the enumeration is over.
  bool pas() {
    const std::size_t i = r_.i;
    bornes(i);
    if (r_.Max[i + 1] >= r_.Min[i + 1]) {
      if (i + 1 < n_ - 1) {
        r_.x[i + 1] = r_.Max[i + 1];
        r_.i = i + 1;
        fixer(i + 1);
        return true;
      }
      if (!deux_termes(i, r_.Min[i + 1], r_.Max[i + 1])) return false;
    }
    return reculer();
  }

  // Bounds of level i + 1 from the remainder at depth i.
  void bornes(std::size_t i) {
    const Niveau& v = niveaux_[i];
    bornes_apres(d_, v.p, v.q, n_ - i, r_.x[i], r_.Min[i + 1], r_.Max[i + 1], t_);
  }

  // x[j] has a new value: its remainder follows from the level above.
  void fixer(std::size_t j) {
    Niveau& v = niveaux_[j];
    const Niveau& haut = niveaux_[j - 1];
    _fmpq_sub(v.p.get(), v.q.get(), haut.p.get(), haut.q.get(), un().get(), r_.x[j].get());
    v.etat = 0;
    prefixe_copie_ = false;
  }

  // The next smaller value of the deepest level that has one. False when
  // level 1 is used up.
  bool reculer() {
    while (r_.i != 0) {
      const std::size_t i = r_.i;
      if (r_.x[i] > r_.Min[i]) {
        r_.x[i] -= r_.z;
        fixer(i);
        return true;
      }
      r_.i = i - 1;
    }
    return false;
  }

  // Level i + 1 = n − 1 and level n, from the remainder at depth i. False
  // when the paging ended the enumeration.
  bool deux_termes(std::size_t i, const Entier& Min, const Entier& Max) {
    const Niveau& v = niveaux_[i];
    const Factorisation* f = nullptr;
    if (solveur_.poser(v.p, v.q, Min, Max, d_, r_.z) && factoriser(i, solveur_.factoriser_a_tout_prix()))
      f = &niveaux_[i].f;
    return solveur_.resoudre(f, r_.x[n_ - 1], r_.x[n_], *this);
  }

  // An expansion: x[n − 1] and x[n] are in place.
  bool recevoir() override {
    const std::size_t n = n_;
    r_.sol += 1;
    if (!prefixe_copie_) {
      for (std::size_t l = 1; l + 2 <= n; ++l) r_.x0[l] = r_.x[l];
      prefixe_copie_ = true;
    }
    r_.x0[n - 1] = r_.x[n - 1];
    r_.x0[n] = r_.x[n];
    voir_solution(k_);
    return r_.i != 0;
  }

  // The factorisation of the denominator at depth j, from the one above;
  // `a_tout_prix` also retries one found too costly before.
  bool factoriser(std::size_t j, bool a_tout_prix) {
    Niveau& v = niveaux_[j];
    if (v.etat == 0 || (v.etat == -1 && a_tout_prix)) {
      bool ok;
      if (j == 0)
        ok = facteurs_.factoriser(v.q, v.f, a_tout_prix);
      else
        ok = factoriser(j - 1, a_tout_prix) && facteurs_.factoriser_par(v.q, niveaux_[j - 1].f, v.f, a_tout_prix);
      v.etat = ok ? 1 : -1;
    }
    return v.etat == 1;
  }

  Calcul& k_;
  Recherche& r_;
  const Donnees& d_;
  const std::size_t n_;
  std::vector<Niveau> niveaux_;  // depths 0 to n − 2
  DeuxTermes solveur_;
  Factoriseur facteurs_;
  Entier t_;
  bool prefixe_copie_ = false;  // x0[1..n−2] already holds x[1..n−2]
};

}  // namespace

std::size_t octets_rapides_par_niveau() { return sizeof(Niveau); }

void enumerer_rapide(Calcul& k, Reglage reglage) {
  if (k.r.i == 0) return;
  std::unique_ptr<Parcours> parcours;
  try {
    parcours = std::make_unique<Parcours>(k, reglage);
  } catch (const std::bad_alloc&) {
    // Not enough memory for the per-level data: the plain loop needs none.
    enumerer_reference(k);
    return;
  }
  parcours->executer();
}
