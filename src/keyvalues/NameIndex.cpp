#include "keyvalues/NameIndex.h"

#include <cstdlib>

namespace hx {

namespace {
constexpr std::uint32_t kInitialSlots = 4096;
}

NameIndex::~NameIndex() { Reset(); }

void NameIndex::Reset() {
    std::free(m_Slots);
    m_Slots = nullptr;
    m_Mask = 0;
    m_Count = 0;
    m_Failed = false;
}

bool NameIndex::Grow() {
    std::uint32_t capacity = m_Slots ? (m_Mask + 1) * 2 : kInitialSlots;
    auto* slots = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
    if (!slots) return false;
    std::uint32_t mask = capacity - 1;
    if (m_Slots) {
        for (std::uint32_t i = 0; i <= m_Mask; ++i) {
            const Slot& slot = m_Slots[i];
            if (!slot.used) continue;
            std::uint32_t j = slot.key & mask;
            while (slots[j].used) j = (j + 1) & mask;
            slots[j] = slot;
        }
        std::free(m_Slots);
    }
    m_Slots = slots;
    m_Mask = mask;
    return true;
}

void NameIndex::Insert(std::uint32_t key, std::uint32_t offset) {
    if (m_Failed) return;
    // At most three quarters full, so probes stay short and a free slot
    // always exists, while the slots stay small enough to keep in cache.
    if (!m_Slots || (m_Count + 1) * 4 > (m_Mask + 1) * 3) {
        if (!Grow()) {
            // An index missing an entry would give wrong answers: drop it.
            Reset();
            m_Failed = true;
            return;
        }
    }
    std::uint32_t i = key & m_Mask;
    while (m_Slots[i].used) i = (i + 1) & m_Mask;
    m_Slots[i].key = key;
    m_Slots[i].offset = offset;
    m_Slots[i].used = 1;
    ++m_Count;
}

}  // namespace hx
