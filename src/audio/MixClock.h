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
    // OpenAL waits for a mix in progress to finish before it answers.
    std::optional<std::int64_t> Read() const;
    // The last reading Read gave, without asking OpenAL. The clock only moves
    // on: what it reads now is this or later, never an earlier reading.
    std::optional<std::int64_t> Latest() const { return m_latest; }

private:
    using Function = void (*)();
    Function m_read = nullptr;  // alcGetInteger64vSOFT, when the device offers it
    mutable std::optional<std::int64_t> m_latest;
};

// The readings of one look at many voices (a search, a pass over attached
// voices). OpenAL is asked for the clock at most once per look, and only for
// a voice that a reading may let go unasked (one seen playing at the latest
// reading), or when no reading has been taken yet.
class MixReading {
public:
    explicit MixReading(const MixClock& clock) : m_clock(clock) {}

    // Whether the clock reads `reading` now, for a voice seen playing at it.
    // Any reading but the latest has passed: then nothing is read.
    bool StillAt(std::int64_t reading) {
        if (!m_readNow && m_clock.Latest() != reading) return false;
        return Now() == reading;
    }

    // A reading taken before the question about to be asked, to mark the
    // voice with if it plays: the latest one, read now only when there is none.
    std::optional<std::int64_t> Before() {
        std::optional<std::int64_t> latest = m_clock.Latest();
        if (!latest && !m_readNow) latest = Now();
        if (!m_asked) m_firstMark = latest;
        m_asked = true;
        return latest;
    }

    // A reading before every question this look asked and equal to every one
    // it compared with, so that each voice it found playing still plays
    // while the clock reads it; nothing when the look had none.
    std::optional<std::int64_t> Common() const {
        if (!m_asked) return m_now;
        if (m_readNow && m_now != m_firstMark) return std::nullopt;
        return m_firstMark;
    }

private:
    std::optional<std::int64_t> Now() {
        if (!m_readNow) m_now = m_clock.Read();
        m_readNow = true;
        return m_now;
    }

    const MixClock& m_clock;
    std::optional<std::int64_t> m_now;  // the reading this look took, if it took one
    bool m_readNow = false;
    std::optional<std::int64_t> m_firstMark;  // the mark of the look's first question
    bool m_asked = false;
};

}  // namespace hx::audio
