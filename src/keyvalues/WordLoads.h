// Short runs of bytes read as one 64-bit word, zero-extended, without reading
// past them: fixed-size loads that overlap (a byte covered twice lands at the
// same place both times). A variable-length copy would go through memory byte
// by byte and stall the load that follows. Used where names are hashed and
// compared a word at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace hx {

inline std::uint64_t LoadWord(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The n bytes (1 to 7) at p.
inline std::uint64_t LoadTail(const char* p, std::size_t n) {
    if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        return first | (static_cast<std::uint64_t>(last) << (8 * (n - 4)));
    }
    auto byte = [p](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])); };
    return byte(0) | (byte(n / 2) << (8 * (n / 2))) | (byte(n - 1) << (8 * (n - 1)));
}

// The first min(n, 8) bytes at p (0 for none).
inline std::uint64_t LoadUpTo8(const char* p, std::size_t n) {
    if (n == 0) return 0;
    return n >= 8 ? LoadWord(p) : LoadTail(p, n);
}

}  // namespace hx
