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

// The CPU time of the calling thread, in seconds: what timing a piece of
// work on a shared machine should read.
inline double secondes_du_fil() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace egyptiens
