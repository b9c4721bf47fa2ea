#include "sound/client/VoicePool.h"

namespace hx {

void VoicePool::Clear() {
    m_clock = {};
    m_fullAt.reset();
    while (!m_slots.empty()) m_slots.pop_back();
}

void VoicePool::Rebuild() {
    Clear();
    m_slots.reserve(kVoiceCount);
    for (int slot = 0; slot < kVoiceCount; ++slot) m_slots.push_back(std::make_unique<Slot>(&m_startStops));
    m_clock = audio::MixClock::OfCurrentDevice();  // the voices have opened the device
}

int VoicePool::FindFree() {
    if (Size() < kVoiceCount) return -1;
    if (m_cursor >= kVoiceCount || m_cursor < 0) m_cursor = 0;
    audio::MixReading now(m_clock);
    // A full pool stays full while no voice has been stopped and the device
    // has not mixed (nor been disconnected).
    if (m_fullAt && m_fullCalls == m_startStops.calls && now.StillAt(*m_fullAt)) return -1;
    int start = m_cursor;
    for (int looked = 0; looked < kVoiceCount; ++looked) {
        if (!m_slots[static_cast<std::size_t>(m_cursor)]->voice.IsPlaying(now)) return m_cursor;
        m_cursor = (m_cursor + 1) % kVoiceCount;
    }
    m_cursor = start;
    m_fullAt = now.Common();
    m_fullCalls = m_startStops.calls;
    return -1;
}

}  // namespace hx
