#include "reprise/estimation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

void Estimation::commencer(long long maintenant_ms) {
  *this = Estimation();
  debut_ms_ = maintenant_ms;
}

void Estimation::ajouter(double fait, double reste, std::uint64_t ici, long long maintenant_ms) {
  const double total = fait + reste;
  n_ += 1;
  somme_ += total;
  carres_ += total * total;
  const double moyenne = somme_ / n_;
  const double variance = n_ > 1 ? std::max(0.0, (carres_ - n_ * moyenne * moyenne) / (n_ - 1)) : 0;
  if (n_ < 3 || moyenne <= 0 || std::sqrt(variance / n_) > moyenne / 10) {
    part_ = -1;
    secondes_ = -1;
    return;
  }
  part_ = std::clamp(fait / moyenne, 0.0, 0.999);
  const double secondes = static_cast<double>(maintenant_ms - debut_ms_) / 1000;
  const double debit = secondes >= 1 && ici > 0 ? static_cast<double>(ici) / secondes : 0;
  secondes_ = debit > 0 ? std::llround(std::max(0.0, moyenne - fait) / debit) : -1;
}

std::string duree_lisible(long long s) {
  char t[64];
  if (s < 60)
    std::snprintf(t, sizeof t, "%lld s", s);
  else if (s < 3600)
    std::snprintf(t, sizeof t, "%lld min", s / 60);
  else if (s < 3 * 86400)
    std::snprintf(t, sizeof t, "%lld h %02lld min", s / 3600, s / 60 % 60);
  else
    std::snprintf(t, sizeof t, "%lld jours", s / 86400);
  return t;
}

double estimer_reste(const std::vector<UniteReprise>& unites, Sonde& sonde, std::mt19937_64& alea,
                     unsigned sondes) {
  double exact = 0;
  std::vector<const Depart*> a_sonder;
  for (const UniteReprise& u : unites) {
    if (u.comptee)
      exact += static_cast<double>(u.passes);
    else
      a_sonder.push_back(&u.depart);
  }
  if (a_sonder.empty()) return exact;
  const std::size_t s = std::max<std::size_t>(sondes, 1);
  double somme = 0;
  std::uniform_int_distribution<std::size_t> choix(0, a_sonder.size() - 1);
  for (std::size_t j = 0; j < s; ++j) somme += sonde.passes(*a_sonder[choix(alea)], alea);
  return exact + somme * static_cast<double>(a_sonder.size()) / static_cast<double>(s);
}
