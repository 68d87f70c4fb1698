// A level's values in the search's order, each weighed by the count of the
// expansions under it, until the ranks sought fall under one: the ranks in
// the upper half of a subtree from its largest value down, the others from
// its smallest up, so that the first and the last are each found near their
// end of every level.
#include "denombrement/rangs.hpp"

#include <flint/fmpq.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace egyptiens {

namespace {

struct Fin {
  FinDenombrement raison;
};

struct Rang {
  Entier rang;         // within the subtree, from 1
  std::size_t sortie;  // where its expansion goes
};

class Extracteur final : public SuiviDenombrement {
 public:
  Extracteur(const Donnees& d, std::size_t n, const LimitesDenombrement& limites, SuiviDenombrement* suivi,
             std::vector<std::vector<Entier>>& sortie)
      : d_(d), n_(n), limites_(limites), suivi_(suivi), sortie_(sortie), pas_(d.Parite != 0 ? 2 : 1) {}

  bool continuer(const Progres& p) override {
    travail_ = p.travail;
    return !suivi_ || suivi_->continuer(p);
  }

  // The subtree of level n − k + 1 under the remainder p/q, its values from
  // `bas` up, holding `total` expansions.
  void descendre(const Entier& p, const Entier& q, std::size_t k, const Entier& bas, const Entier& total,
                 const std::vector<Rang>& rangs, std::vector<Entier>& prefixe);

 private:
  Entier completions(const Entier& p, const Entier& q, std::size_t k, const Entier& bas);
  bool hors_d_atteinte(const Entier& p, const Entier& q, std::size_t k, const Entier& bas) const;
  bool bonne_parite(const Entier& x) const { return !mauvaise_parite(d_, x); }

  const Donnees& d_;
  const std::size_t n_;
  const LimitesDenombrement& limites_;
  SuiviDenombrement* const suivi_;
  std::vector<std::vector<Entier>>& sortie_;
  const unsigned pas_;
  double travail_ = 0, depense_ = 0;
};

// k terms from bas up to the maximum sum to less than p/q at the most, or to
// more at the least: no expansion, without a count. Their sums as doubles,
// with a margin far above their rounding.
bool Extracteur::hors_d_atteinte(const Entier& p, const Entier& q, std::size_t k, const Entier& bas) const {
  const double r = rapport(p, q), b = fmpz_get_d(bas.get());
  double haut = fmpz_get_d(d_.M.get());
  if (!bonne_parite(d_.M)) haut -= 1;
  const double ecart = d_.T;  // 0 under Type 1: every term the same
  if (b + ecart * static_cast<double>(k - 1) > haut) return true;
  double plus = 0, moins = 0;
  for (std::size_t j = 0; j < k; ++j) {
    plus += 1 / (b + ecart * static_cast<double>(j));
    moins += 1 / (haut - ecart * static_cast<double>(j));
  }
  constexpr double marge = 1e-9;
  return plus * (1 + marge) < r || moins * (1 - marge) > r;
}

// The expansions of p/q in k terms from bas up to the maximum.
Entier Extracteur::completions(const Entier& p, const Entier& q, std::size_t k, const Entier& bas) {
  if (k == 0) return p == 0 ? 1 : 0;
  if (p == 0 || bas > d_.M) return 0;
  if (k == 1) return p == 1 && q >= bas && q <= d_.M && bonne_parite(q) ? 1 : 0;
  if (hors_d_atteinte(p, q, k, bas)) return 0;
  Donnees sous = d_;
  sous.P = p;
  sous.Q = q;
  sous.m = bas;
  LimitesDenombrement limites = limites_;
  limites.travail -= depense_;
  travail_ = 0;
  std::vector<Entier> par_ordre;
  const FinDenombrement fin = denombrer(sous, {k, k}, limites, this, par_ordre);
  depense_ += travail_;
  if (fin != FinDenombrement::fini) throw Fin{fin};
  return k < par_ordre.size() ? par_ordre[k] : 0;
}

void Extracteur::descendre(const Entier& p, const Entier& q, std::size_t k, const Entier& bas, const Entier& total,
                           const std::vector<Rang>& rangs, std::vector<Entier>& prefixe) {
  const std::size_t niveau = n_ - k + 1;
  if (k == 0) {
    for (const Rang& r : rangs) sortie_[r.sortie] = prefixe;
    return;
  }
  // The values of the level: 1/x <= p/q, k/x >= p/q, within bas..M and the parity.
  Entier bas_niveau, haut_niveau, t;
  fmpz_cdiv_q(bas_niveau.get(), q.get(), p.get());
  if (bas_niveau < bas) bas_niveau = bas;
  if (!bonne_parite(bas_niveau)) bas_niveau += 1;
  fmpz_mul_ui(t.get(), q.get(), k);
  fmpz_fdiv_q(haut_niveau.get(), t.get(), p.get());
  if (haut_niveau > d_.M) haut_niveau = d_.M;
  if (!bonne_parite(haut_niveau)) haut_niveau -= 1;

  std::vector<Rang> du_haut, du_bas;  // the latter counted from the subtree's end
  Entier moitie = total;
  fmpz_add_ui(moitie.get(), moitie.get(), 1);
  fmpz_fdiv_q_2exp(moitie.get(), moitie.get(), 1);
  for (const Rang& r : rangs) {
    if (r.rang <= moitie)
      du_haut.push_back(r);
    else
      du_bas.push_back({total - r.rang + 1, r.sortie});
  }
  std::reverse(du_bas.begin(), du_bas.end());

  Entier pr, qr, suivant;
  // Walks the values from one end, placing each rank under its value.
  auto marcher = [&](std::vector<Rang>& a_placer, bool depuis_le_haut) {
    Entier x = depuis_le_haut ? haut_niveau : bas_niveau;
    Entier avant;  // the expansions under the values passed
    std::size_t j = 0;
    while (j < a_placer.size()) {
      if (x < bas_niveau || x > haut_niveau) throw std::logic_error("rang au-dela du compte");
      _fmpq_sub(pr.get(), qr.get(), p.get(), q.get(), un().get(), x.get());
      suivant = x;
      suivant += d_.T;
      const Entier c = completions(pr, qr, k - 1, suivant);
      std::vector<Rang> ici;
      for (; j < a_placer.size() && a_placer[j].rang <= avant + c; ++j) {
        Entier r = a_placer[j].rang - avant;
        if (!depuis_le_haut) r = c - r + 1;
        ici.push_back({std::move(r), a_placer[j].sortie});
      }
      if (!ici.empty()) {
        if (!depuis_le_haut) std::reverse(ici.begin(), ici.end());
        prefixe[niveau] = x;
        descendre(pr, qr, k - 1, suivant, c, ici, prefixe);
      }
      avant += c;
      if (depuis_le_haut)
        x -= pas_;
      else
        x += pas_;
    }
  };
  marcher(du_haut, true);
  marcher(du_bas, false);
}

}  // namespace

FinDenombrement developpements_aux_rangs(const Donnees& d, std::size_t n, const Entier& total,
                                         const std::vector<Entier>& rangs, const LimitesDenombrement& limites,
                                         SuiviDenombrement* suivi, std::vector<std::vector<Entier>>& developpements) {
  developpements.assign(rangs.size(), {});
  Extracteur e(d, n, limites, suivi, developpements);
  std::vector<Rang> a_placer;
  for (std::size_t j = 0; j < rangs.size(); ++j) a_placer.push_back({rangs[j], j});
  std::vector<Entier> prefixe(n + 1);
  try {
    e.descendre(d.P, d.Q, n, d.m, total, a_placer, prefixe);
  } catch (const Fin& fin) {
    developpements.clear();
    return fin.raison;
  }
  return FinDenombrement::fini;
}

}  // namespace egyptiens
