#include "reprise/estimation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace egyptiens {

void Estimation::commencer(long long maintenant_ms) {
  *this = Estimation();
  debut_ms_ = maintenant_ms;
}

void Estimation::ajouter(double fait, double reste, std::uint64_t ici, long long maintenant_ms) {
  // A pass costs more as the numbers grow, mostly late in the order (the
  // smallest values of each level, the widest ranges, come last): the pace
  // is that of the latest half of the search, which also leaves out the
  // start of the threads.
  rythme_.emplace_back(maintenant_ms, ici);
  while (rythme_.size() > 2 && 2 * (maintenant_ms - rythme_[1].first) >= maintenant_ms - debut_ms_)
    rythme_.pop_front();
  if (rythme_.size() > 512) {  // a week-long search keeps one update in two
    std::deque<std::pair<long long, std::uint64_t>> moitie;
    for (std::size_t j = 0; j < rythme_.size(); j += 2) moitie.push_back(rythme_[j]);
    if (rythme_.size() % 2 == 0) moitie.push_back(rythme_.back());
    rythme_ = std::move(moitie);
  }
  const double total = fait + reste;
  n_ += 1;
  somme_ += total;
  carres_ += total * total;
  const double moyenne = somme_ / n_;
  const double variance = n_ > 1 ? std::max(0.0, (carres_ - n_ * moyenne * moyenne) / (n_ - 1)) : 0;
  // Shown once the standard error is under a tenth of the mean, and kept
  // until it passes a fifth: one wide path drawn late does not hide it again.
  const double erreur = std::sqrt(variance / n_);
  stable_ = n_ >= 3 && moyenne > 0 && std::isfinite(carres_) && erreur <= moyenne / (stable_ ? 5 : 10);
  if (!stable_) {
    part_ = -1;
    secondes_ = -1;
    return;
  }
  part_ = std::clamp(fait / moyenne, 0.0, 0.999);
  const auto [depuis_ms, ici_depuis] = rythme_.size() > 1 ? rythme_.front() : std::pair{debut_ms_, std::uint64_t{0}};
  const double secondes = static_cast<double>(maintenant_ms - depuis_ms) / 1000;
  const double debit = secondes >= 1 && ici > ici_depuis ? static_cast<double>(ici - ici_depuis) / secondes : 0;
  secondes_ = debit > 0 ? std::llround(std::max(0.0, moyenne - fait) / debit) : -1;
}

std::string duree_lisible(long long s) {
  char t[64];
  if (s < 60)
    std::snprintf(t, sizeof t, "%lld s", s);
  else if (s < 600)
    std::snprintf(t, sizeof t, "%lld min %02lld s", s / 60, s % 60);
  else if (s < 3600)
    std::snprintf(t, sizeof t, "%lld min", s / 60);
  else if (s < 3 * 86400)
    std::snprintf(t, sizeof t, "%lld h %02lld min", s / 3600, s / 60 % 60);
  else
    std::snprintf(t, sizeof t, "%lld jours", s / 86400);
  return t;
}

PassesUnites estimer_reste(const std::vector<UniteReprise>& unites, Sonde& sonde, std::mt19937_64& alea,
                           unsigned sondes) {
  double exact = 0;
  std::vector<const Depart*> a_sonder;
  for (const UniteReprise& u : unites) {
    if (u.etat != UniteReprise::Etat::a_faire)
      exact += static_cast<double>(u.passes);
    else
      a_sonder.push_back(&u.depart);
  }
  if (a_sonder.empty()) return {exact, 0};
  // Units differ in size by orders of magnitude: each gets its share of the
  // probes when there are enough, so that only the probes' own spread is left.
  if (a_sonder.size() <= sondes) {
    const unsigned par_unite = sondes / static_cast<unsigned>(a_sonder.size());
    double somme = 0;
    for (const Depart* d : a_sonder) {
      double s = 0;
      for (unsigned j = 0; j < par_unite; ++j) s += sonde.passes(*d, alea);
      somme += s / par_unite;
    }
    return {exact, somme};
  }
  double somme = 0;
  std::uniform_int_distribution<std::size_t> choix(0, a_sonder.size() - 1);
  for (unsigned j = 0; j < sondes; ++j) somme += sonde.passes(*a_sonder[choix(alea)], alea);
  return {exact, somme * static_cast<double>(a_sonder.size()) / sondes};
}

}  // namespace egyptiens
