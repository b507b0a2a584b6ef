#pragma once
// The benchmark's two clocks: CPU time of the calling thread (what a busy
// machine disturbs least) and wall time, both in seconds.
#include <time.h>

#include <chrono>

namespace qv::bench {

inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace qv::bench
