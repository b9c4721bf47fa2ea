#include "sound/core/FoldedNameIndex.h"

#include <cstdint>
#include <cstring>

namespace hx {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Lower-cases the ASCII capitals among eight bytes at once.
inline std::uint64_t FoldWord(std::uint64_t x) {
    std::uint64_t low7 = x & ~kHighBits;
    std::uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
    std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;
    std::uint64_t upper = atLeastA & ~aboveZ & ~x & kHighBits;
    return x | (upper >> 2);
}

inline std::uint64_t LoadWord(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline std::uint64_t LoadTail(const char* p, std::size_t n) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
}

inline std::uint64_t Mix(std::uint64_t h, std::uint64_t w) {
    h ^= w;
    h *= 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 29);
}

}  // namespace

std::size_t FoldedNameHash::operator()(std::string_view name) const noexcept {
    const char* p = name.data();
    std::size_t n = name.size();
    std::uint64_t h = 0x84222325CBF29CE4ULL ^ n;
    for (; n >= 8; p += 8, n -= 8) h = Mix(h, FoldWord(LoadWord(p)));
    if (n) h = Mix(h, FoldWord(LoadTail(p, n)));
    return static_cast<std::size_t>(h ^ (h >> 32));
}

bool FoldedNameEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    std::size_t n = a.size();
    for (; n >= 8; p += 8, q += 8, n -= 8)
        if (FoldWord(LoadWord(p)) != FoldWord(LoadWord(q))) return false;
    return n == 0 || FoldWord(LoadTail(p, n)) == FoldWord(LoadTail(q, n));
}

void FoldedNameIndex::Stored(SoundIndex index, const SoundDefinition* replaced,
                             const std::string& name, bool tableEmpty) {
    if (tableEmpty) Clear();
    // The replaced name may have had its lowest index here; only a rebuild
    // finds its next one.
    if (replaced && !FoldedNameEqual{}(replaced->name, name)) stale_ = true;
    if (stale_) return;
    auto [it, inserted] = lowest_.try_emplace(name, index);
    if (!inserted && index < it->second) it->second = index;
}

SoundIndex FoldedNameIndex::Find(const char* name, const Definitions& definitions) {
    if (!name) return SOUND_INDEX_INVALID;
    if (definitions.empty()) {
        Clear();
        return SOUND_INDEX_INVALID;
    }
    if (stale_) Rebuild(definitions);
    auto it = lowest_.find(std::string_view(name));
    return it == lowest_.end() ? SOUND_INDEX_INVALID : it->second;
}

void FoldedNameIndex::Rebuild(const Definitions& definitions) {
    lowest_.clear();
    for (const auto& [index, definition] : definitions)
        if (definition) lowest_.try_emplace(definition->name, index);  // ascending: first is lowest
    stale_ = false;
}

}  // namespace hx
