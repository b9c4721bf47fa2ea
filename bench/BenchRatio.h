// How make bench states a comparison: both sides run on the same content in
// the same benchmark, taking turns, and the result names each side's time
// per run in milliseconds beside their ratio. A ratio is always a ratio of
// times, never of throughputs over different texts.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace hxbench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class Fn>
double TimeOnce(Fn&& fn) {
    Clock::time_point start = Clock::now();
    fn();
    return SecondsSince(start);
}

// The best time of each side over runs, the two taking turns so that both
// see the same machine.
struct PairedTimes {
    double ours = 0;
    double baseline = 0;
};
template <class Ours, class Baseline>
PairedTimes BestOfAlternating(int runs, Ours&& ours, Baseline&& baseline) {
    PairedTimes best{1e30, 1e30};
    for (int i = 0; i < runs; ++i) {
        best.ours = std::min(best.ours, TimeOnce(ours));
        best.baseline = std::min(best.baseline, TimeOnce(baseline));
    }
    return best;
}

enum class RatioOf {
    // Baseline time over ours: 1 or more means at least as fast as the baseline.
    Speed,
    // Our time over the baseline's: 1 or less means at or below the floor.
    Time,
};

// Counters "<oursName>_ms" and "<baselineName>_ms" (seconds are per run) and
// ratioName with the ratio of the two times.
inline void ReportRatio(benchmark::State& state, const std::string& ratioName, RatioOf of,
                        const std::string& oursName, double oursSeconds,
                        const std::string& baselineName, double baselineSeconds) {
    state.counters[oursName + "_ms"] = 1e3 * oursSeconds;
    state.counters[baselineName + "_ms"] = 1e3 * baselineSeconds;
    double numerator = of == RatioOf::Speed ? baselineSeconds : oursSeconds;
    double denominator = of == RatioOf::Speed ? oursSeconds : baselineSeconds;
    state.counters[ratioName] = denominator > 0 ? numerator / denominator : 0;
}

}  // namespace hxbench
