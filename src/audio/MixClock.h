// The device's mixing clock (OpenAL Soft's device clock), which moves on
// with every block the device mixes. A voice reaches the end of its samples
// only while the device mixes, so a voice seen playing after one reading
// still plays while the clock gives that same reading, unless a call of ours
// stops it. A disconnected device stops its voices without mixing: it gives
// no reading, nor does an OpenAL without the clock.
#pragma once

#include <cstdint>
#include <optional>

namespace hx::audio {

class MixClock {
public:
    MixClock() = default;  // no clock: every reading is nothing
    // The clock of the current context's device, if the device has one.
    static MixClock OfCurrentDevice();

    // Nanoseconds mixed so far; nothing when there is no clock to read.
    std::optional<std::int64_t> Read() const;

private:
    using Function = void (*)();
    Function m_read = nullptr;  // alcGetInteger64vSOFT, when the device offers it
};

// One reading of a clock, taken the first time it is asked for: a search
// over many voices reads the clock once, and only if a voice must be asked.
class MixReading {
public:
    explicit MixReading(const MixClock& clock) : m_clock(clock) {}
    std::optional<std::int64_t> Value() {
        if (!m_taken) {
            m_value = m_clock.Read();
            m_taken = true;
        }
        return m_value;
    }

private:
    const MixClock& m_clock;
    std::optional<std::int64_t> m_value;
    bool m_taken = false;
};

}  // namespace hx::audio
