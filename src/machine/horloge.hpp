// The clock that paces the console's writes and the hand-overs of the search:
// coarse and monotonic, it costs a few nanoseconds, and its resolution (some
// milliseconds) is plenty for delays of a few milliseconds and more.
#pragma once

#include <time.h>

namespace egyptiens {

inline long long horloge_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace egyptiens
