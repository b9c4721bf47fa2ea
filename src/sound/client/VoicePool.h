// The fixed pool of voices: built by HUD_Init, searched from a cursor for a
// voice that is not playing. Each start stamps its voice, so an entry that
// follows a voice can tell that a later start has taken it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "audio/MixClock.h"
#include "audio/Voice.h"
#include "sound/client/ClientLimits.h"

namespace hx {

class VoicePool {
public:
    VoicePool() = default;
    ~VoicePool() { Clear(); }
    VoicePool(const VoicePool&) = delete;
    VoicePool& operator=(const VoicePool&) = delete;

    // Destroys every voice (last slot first; each stops) and makes
    // kVoiceCount fresh ones, stopped and without a buffer. The cursor is
    // the caller's to reset.
    void Rebuild();
    // Destroys every voice, last slot first.
    void Clear();

    int Size() const { return static_cast<int>(m_slots.size()); }
    bool Contains(int slot) const { return slot >= 0 && slot < Size(); }
    audio::Voice& At(int slot) { return m_slots[static_cast<std::size_t>(slot)]->voice; }
    const audio::Voice& At(int slot) const { return m_slots[static_cast<std::size_t>(slot)]->voice; }

    // The slot of the first voice that is not playing, from the cursor on
    // (the cursor stays there); -1 when the pool is not built or every voice
    // plays (the cursor back where the search began). Voices seen playing
    // since the device last mixed are not asked again (see MixClock).
    int FindFree();
    int Cursor() const { return m_cursor; }
    // The clock of the device the voices play on, for looks at many of them
    // (Voice::IsPlaying with a reading).
    const audio::MixClock& Clock() const { return m_clock; }
    void ResetCursor() { m_cursor = 0; }

    // Marks the voice in slot as taken by a new start; the stamp it returns
    // names that start.
    std::uint64_t Claim(int slot) { return m_slots[static_cast<std::size_t>(slot)]->start = ++m_starts; }
    // Whether the voice in slot still plays the start stamped so.
    bool Owns(int slot, std::uint64_t start) const {
        return Contains(slot) && m_slots[static_cast<std::size_t>(slot)]->start == start;
    }

private:
    struct Slot {
        explicit Slot(audio::StartStopCount* count) : voice(count) {}
        audio::Voice voice;
        std::uint64_t start = 0;  // 0: not started since it was made
    };
    audio::StartStopCount m_startStops;  // of every voice here; outlives them
    std::vector<std::unique_ptr<Slot>> m_slots;
    audio::MixClock m_clock;  // of the device the voices play on
    // The last search found every voice playing after this reading, and
    // m_startStops stood at m_fullCalls: it holds while both stay.
    std::optional<std::int64_t> m_fullAt;
    std::uint64_t m_fullCalls = 0;
    int m_cursor = 0;
    std::uint64_t m_starts = 0;  // starts stamped so far
};

}  // namespace hx
