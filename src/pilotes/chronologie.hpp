// When each unit of a parallel search ran and on which thread, for the
// benchmark that accounts for the cores' idle time. The search keeps it only
// when its Moteur points at one, under the lock it already holds then.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace egyptiens {

struct Chronologie {
  static long long maintenant_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  struct Passage {
    std::thread::id fil;
    long long debut_us = 0, fin_us = 0;
    std::size_t b = 0;             // the unit's first level
    bool par_la_jointure = false;  // run by the join itself
    bool coupee = false;
    std::size_t prets = 0;  // units ready once it ended, its rest included
  };

  // Every parallel search of a calculation appends here: from the units
  // handed over to the end of its threads.
  struct Recherche {
    long long debut_us = 0, fin_us = 0;
    unsigned fils = 0;
  };
  std::vector<Recherche> recherches;
  std::vector<Passage> passages;
  // A thread found units ready but the budget of waiting text full.
  std::uint64_t budget_plein = 0;
};

}  // namespace egyptiens
