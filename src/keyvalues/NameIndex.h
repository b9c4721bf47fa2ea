// An open-addressing index over the name table's entries, so finding a known
// name costs about one probe instead of a walk along its bucket. It holds the
// same entries as the buckets (one per name, letter case of A to Z ignored)
// and answers the same question; the buckets stay the table of record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hx {

class NameIndex {
public:
    NameIndex() = default;
    ~NameIndex();
    NameIndex(const NameIndex&) = delete;
    NameIndex& operator=(const NameIndex&) = delete;

    // False once growing has failed: callers then walk the buckets.
    bool Valid() const { return m_Slots != nullptr; }

    // Offset of the entry whose text matches (by the caller's test), or -1.
    template <class Matches>
    std::int64_t Find(std::uint32_t key, Matches&& matches) const {
        if (!m_Slots) return -1;
        for (std::uint32_t i = key & m_Mask;; i = (i + 1) & m_Mask) {
            const Slot& slot = m_Slots[i];
            if (!slot.used) return -1;
            if (slot.key == key && matches(slot.offset)) return slot.offset;
        }
    }
    void Insert(std::uint32_t key, std::uint32_t offset);
    void Reset();

    // The key of a name: a strong hash of its bytes with 'A' to 'Z' folded.
    static std::uint32_t Mix(std::uint32_t h) {
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        return h;
    }

private:
    struct Slot {
        std::uint32_t key;
        std::uint32_t offset : 31;
        std::uint32_t used : 1;
    };
    bool Grow();

    Slot* m_Slots = nullptr;
    std::uint32_t m_Mask = 0;
    std::uint32_t m_Count = 0;
    bool m_Failed = false;
};

}  // namespace hx
