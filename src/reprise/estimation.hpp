// The estimate of the work left in the order being searched: the passes the
// join has taken so far and those of the units finished ahead of it, measured,
// and those of the units left to run, from random probes into them (Knuth's
// estimator). Each update gives an estimate of the order's whole work; their
// mean settles as updates come, and the figures show once its standard error
// is under a tenth of it (and until it passes a fifth).
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "parcours/sonde.hpp"
#include "reprise/etat.hpp"

namespace egyptiens {

class Estimation {
 public:
  // From the start of an order's search in this process.
  void commencer(long long maintenant_ms);
  // One update: `fait` passes of the order done (joined, or in finished units
  // the join has not reached), `reste` an estimate of the passes of the units
  // left to run, `ici` the passes this process has run in the order since
  // commencer.
  void ajouter(double fait, double reste, std::uint64_t ici, long long maintenant_ms);
  // The part of the order done, from 0 to 1, and the seconds left at the
  // pace of the latest half of the search; −1 while the estimate has not
  // settled.
  double part_faite() const { return part_; }
  long long secondes_restantes() const { return secondes_; }

 private:
  long long debut_ms_ = 0;
  std::deque<std::pair<long long, std::uint64_t>> rythme_;  // (ms, ici) of the updates
  double n_ = 0, somme_ = 0, carres_ = 0;
  bool stable_ = false;
  double part_ = -1;
  long long secondes_ = -1;
};

// A time left as the status line and the file show it: "40 s", "2 min 05 s",
// "12 min", "5 h 07 min", "12 jours".
std::string duree_lisible(long long secondes);

// The passes of `unites`: exact for those already finished, and estimated by
// `sondes` probes over the others: as many for each when they are fewer than
// the probes, else spread over them at random and scaled to their number.
struct PassesUnites {
  double finies = 0, a_faire = 0;
};
PassesUnites estimer_reste(const std::vector<UniteReprise>& unites, Sonde& sonde, std::mt19937_64& alea,
                           unsigned sondes);

}  // namespace egyptiens
