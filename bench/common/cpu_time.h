// CPU time of the calling thread: on a machine shared with other work,
// wall-clock times swing with the load while the CPU time a run needs
// barely moves, so ratios are taken on it.
#pragma once

#include <ctime>

namespace alvor::bench {

inline double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

}  // namespace alvor::bench
