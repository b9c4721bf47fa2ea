// A compact open-addressing table from a name to a value, for the two
// GetSoundIndex lookups: names live in one arena, slots keep the full hash,
// so a lookup usually touches one slot and one name. With FoldCase, ASCII
// letters compare and hash without regard to case; other bytes as they are.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "keyvalues/WordLoads.h"

namespace hx {

namespace name_hash {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Lower-cases the ASCII capitals among eight bytes at once.
inline std::uint64_t FoldWord(std::uint64_t x) {
    std::uint64_t low7 = x & ~kHighBits;
    std::uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
    std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;
    std::uint64_t upper = atLeastA & ~aboveZ & ~x & kHighBits;
    return x | (upper >> 2);
}

template <bool FoldCase>
inline std::uint64_t Word(std::uint64_t w) {
    if constexpr (FoldCase) return FoldWord(w);
    return w;
}

template <bool FoldCase>
inline std::uint64_t Hash(std::string_view name) {
    const char* p = name.data();
    std::size_t n = name.size();
    std::uint64_t h = 0x84222325CBF29CE4ULL ^ (n * 0x9E3779B97F4A7C15ULL);
    auto mix = [&h](std::uint64_t w) {
        h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    };
    for (; n >= 8; p += 8, n -= 8) mix(Word<FoldCase>(LoadWord(p)));
    if (n) mix(Word<FoldCase>(LoadTail(p, n)));
    return h ^ (h >> 29);
}

template <bool FoldCase>
inline bool Equal(const char* a, const char* b, std::size_t n) {
    if constexpr (!FoldCase) return std::memcmp(a, b, n) == 0;
    for (; n >= 8; a += 8, b += 8, n -= 8)
        if (FoldWord(LoadWord(a)) != FoldWord(LoadWord(b))) return false;
    return n == 0 || FoldWord(LoadTail(a, n)) == FoldWord(LoadTail(b, n));
}

}  // namespace name_hash

template <bool FoldCase, class Value>
class NameHashTable {
public:
    // Keeps the slots: a table refilled after a clear (a reload) is usually
    // as large as before.
    void Clear() {
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_names.clear();
        m_size = 0;
    }
    std::size_t Size() const { return m_size; }

    // The value stored under name, inserting value when the name is new.
    // The second member tells whether it was inserted.
    std::pair<Value*, bool> Insert(std::string_view name, Value value) {
        if ((m_size + 1) * 4 > m_slots.size() * 3) Grow();
        std::uint64_t hash = name_hash::Hash<FoldCase>(name);
        std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = static_cast<std::uint32_t>(hash) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.offset == kEmpty) {
                slot.hash = static_cast<std::uint32_t>(hash);
                slot.offset = static_cast<std::uint32_t>(m_names.size());
                slot.length = static_cast<std::uint32_t>(name.size());
                slot.value = value;
                m_names.insert(m_names.end(), name.begin(), name.end());
                ++m_size;
                return {&slot.value, true};
            }
            if (Matches(slot, hash, name)) return {&slot.value, false};
        }
    }

    const Value* Find(std::string_view name) const {
        if (m_slots.empty()) return nullptr;
        std::uint64_t hash = name_hash::Hash<FoldCase>(name);
        std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = static_cast<std::uint32_t>(hash) & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.offset == kEmpty) return nullptr;
            if (Matches(slot, hash, name)) return &slot.value;
        }
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    // 16 bytes for a 32-bit value: four slots to a cache line.
    struct Slot {
        std::uint32_t hash = 0;  // low half of the name's hash
        std::uint32_t offset = kEmpty;  // of the name in m_names
        std::uint32_t length = 0;
        Value value{};
    };

    bool Matches(const Slot& slot, std::uint64_t hash, std::string_view name) const {
        return slot.hash == static_cast<std::uint32_t>(hash) && slot.length == name.size() &&
               name_hash::Equal<FoldCase>(m_names.data() + slot.offset, name.data(), name.size());
    }

    void Grow() {
        std::vector<Slot> old(m_slots.empty() ? 0 : m_slots.size() * 2);
        old.swap(m_slots);
        if (m_slots.empty()) m_slots.resize(64);
        std::size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.offset == kEmpty) continue;
            std::size_t i = slot.hash & mask;  // tables stay below 2^32 slots
            while (m_slots[i].offset != kEmpty) i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;  // a power of two, at most three quarters full
    std::vector<char> m_names;
    std::size_t m_size = 0;
};

}  // namespace hx
