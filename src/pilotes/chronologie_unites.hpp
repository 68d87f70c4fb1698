// When each unit of a parallel search ran, for the benchmark that accounts
// for the cores' idle time. The search keeps it only when its Moteur points
// at one, under the lock it already holds then.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace egyptiens {

struct ChronologieUnites {
  static long long maintenant_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  struct Passage {
    long long debut_us = 0, fin_us = 0;
    bool par_la_jointure = false;  // run by the join itself
    bool coupee = false;
  };
  std::vector<Passage> passages;
  unsigned fils = 0;  // of the last parallel search
  // A thread found units ready but the budget of waiting text full.
  std::uint64_t budget_plein = 0;
};

}  // namespace egyptiens
