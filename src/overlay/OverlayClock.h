// The overlay's process-wide clock in seconds. It starts at its first reading
// (the first item added) and counts on the platform's high-resolution counter.
#pragma once

#include <cstdint>

namespace hx {

// Where the clock gets its ticks. The game always runs on the platform
// counter; tests put in a counter of their own to step time exactly.
struct OverlayClockSource {
    std::int64_t (*counter)();
    std::int64_t (*frequency)();
};

class OverlayClock {
public:
    // Seconds since the first reading, in double precision.
    static double Now();

    // Replaces the tick source; the next reading starts the clock anew from it.
    static void SetSource(OverlayClockSource source);
    // Back to the platform counter, also starting anew.
    static void ResetSource();
};

}  // namespace hx
