// Appending little-endian fields to a byte buffer, as RIFF headers are laid
// out: the WAV writer's header and the tests' hand-made files.
#pragma once

#include <cstdint>
#include <vector>

namespace hxtool {

inline void Put16(std::vector<unsigned char>& b, std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

inline void Put32(std::vector<unsigned char>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

}  // namespace hxtool
