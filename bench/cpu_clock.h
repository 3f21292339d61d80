// CPU time of this process, in seconds. The benchmarks measure rates in CPU time because the
// build machines are shared: wall time says more about the neighbours than about the code.
#pragma once

#include <ctime>

namespace vq::bench {

inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace vq::bench
