#include "audio/OpenGuard.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace hx::audio {

namespace {

// After "fLaC" (and an ID3v2 tag before it, which the FLAC decoder skips),
// the stream information block: the sample size less one in bit 0 of byte
// 12 and bits 7..4 of byte 13 of its body.
bool FlacSampleSizeReadable(std::ifstream& in) {
    in.seekg(0);
    char head[10];
    if (!in.read(head, sizeof head)) return true;
    std::streamoff start = 0;
    if (std::memcmp(head, "ID3", 3) == 0) {
        start = 10 + ((head[6] & 0x7F) << 21 | (head[7] & 0x7F) << 14 | (head[8] & 0x7F) << 7 | (head[9] & 0x7F));
        in.seekg(start);
        if (!in.read(head, 4)) return true;
    }
    if (std::memcmp(head, "fLaC", 4) != 0) return true;
    unsigned char info[22];
    in.seekg(start + 4);
    if (!in.read(reinterpret_cast<char*>(info), sizeof info) || (info[0] & 0x7F) != 0) return true;  // no stream information first: the reader refuses it
    const unsigned bits = (((info[16] & 1u) << 4) | (info[17] >> 4)) + 1;
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

bool AudioLibraryMayOpen(const char* path) {
    std::ifstream in(path, std::ios::binary);
    char head[12];
    if (!in.read(head, sizeof head)) return true;  // too short for any reader
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return FlacSampleSizeReadable(in);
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
