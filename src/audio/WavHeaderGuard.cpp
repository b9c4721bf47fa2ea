#include "audio/WavHeaderGuard.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace hx::audio {

bool AudioLibraryMayOpen(const char* path) {
    std::ifstream in(path, std::ios::binary);
    char head[12];
    if (!in.read(head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return true;  // not a WAV: other readers, or none, will have it
    // Chunk after chunk with no padding byte, as the library reads them.
    for (char chunk[8]; in.read(chunk, sizeof chunk);) {
        if (std::memcmp(chunk, "fmt ", 4) == 0) return true;
        if (std::memcmp(chunk, "data", 4) == 0) return false;
        const std::uint32_t size = static_cast<std::uint8_t>(chunk[4]) | (static_cast<std::uint8_t>(chunk[5]) << 8) |
                                   (static_cast<std::uint8_t>(chunk[6]) << 16) |
                                   (static_cast<std::uint32_t>(static_cast<std::uint8_t>(chunk[7])) << 24);
        in.seekg(size, std::ios::cur);
    }
    return true;  // no data chunk at all: the library refuses it itself
}

}  // namespace hx::audio
