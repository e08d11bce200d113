#include "link_lpt/bus_clock.h"

#include <chrono>
#include <time.h>

namespace rq517 {

qint64 MonotonicBusClock::nowNs()
{
    timespec ts{};
    // Should the call ever fail, a busy wait must still see time move.
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

} // namespace rq517
