/*
 * Turns a tick counter into elapsed seconds. All state sits in g_Clock, whose start tick and scale
 * are set by the first Now after load or a source change.
 */
#include "overlay/OverlayClock.h"

#include "platform/Platform.h"

namespace hx {
namespace {

struct ClockState {
    OverlayClockSource source;
    bool started;
    std::int64_t start;
    double secondsPerTick;
};

constinit ClockState g_Clock{{platform::HighResCounter, platform::HighResFrequency}, false, 0, 0.0};

}  // namespace

double OverlayClock::Now() {
    if (!g_Clock.started) {
        g_Clock.secondsPerTick = 1.0 / static_cast<double>(g_Clock.source.frequency());
        g_Clock.start = g_Clock.source.counter();
        g_Clock.started = true;
    }
    return static_cast<double>(g_Clock.source.counter() - g_Clock.start) * g_Clock.secondsPerTick;
}

void OverlayClock::SetSource(OverlayClockSource source) {
    g_Clock.source = source;
    // Expiry times computed earlier are not shifted to the new start.
    g_Clock.started = false;
}

void OverlayClock::ResetSource() {
    SetSource({platform::HighResCounter, platform::HighResFrequency});
}

}  // namespace hx
