/*
 * Builds, empties and searches the voices; FindFree gives no slot until Rebuild has run.
 */
#include "sound/client/VoicePool.h"

namespace hx {

void VoicePool::Clear() {
    while (!m_slots.empty()) m_slots.pop_back();
}

void VoicePool::Rebuild() {
    Clear();
    m_slots.reserve(kVoiceCount);
    for (int slot = 0; slot < kVoiceCount; ++slot) m_slots.push_back(std::make_unique<Slot>());
}

int VoicePool::FindFree() {
    if (Size() < kVoiceCount) return -1;
    if (m_cursor >= kVoiceCount || m_cursor < 0) m_cursor = 0;
    int start = m_cursor;
    // One full turn at most: from cursor 1, slot 0 is looked at last.
    for (int looked = 0; looked < kVoiceCount; ++looked) {
        if (!m_slots[static_cast<std::size_t>(m_cursor)]->voice.IsPlaying()) return m_cursor;
        m_cursor = (m_cursor + 1) % kVoiceCount;
    }
    m_cursor = start;
    return -1;
}

}  // namespace hx
