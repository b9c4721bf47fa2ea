#include "audio/OpenGuard.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Files.h"

namespace hx::audio {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool ReadAt(std::FILE* in, long long offset, void* into, std::size_t size) {
    return fseeko64(in, offset, SEEK_SET) == 0 && std::fread(into, 1, size, in) == size;
}

// After "fLaC" (and an ID3v2 tag before it, which the FLAC decoder skips),
// the stream information block: the sample size less one in bit 0 of byte
// 12 and bits 7..4 of byte 13 of its body.
bool FlacSampleSizeReadable(std::FILE* in) {
    unsigned char head[10];
    if (!ReadAt(in, 0, head, sizeof head)) return true;
    long long start = 0;
    if (std::memcmp(head, "ID3", 3) == 0) {
        start = 10 + ((head[6] & 0x7F) << 21 | (head[7] & 0x7F) << 14 | (head[8] & 0x7F) << 7 | (head[9] & 0x7F));
        if (!ReadAt(in, start, head, 4)) return true;
    }
    if (std::memcmp(head, "fLaC", 4) != 0) return true;
    unsigned char info[22];
    if (!ReadAt(in, start + 4, info, sizeof info) || (info[0] & 0x7F) != 0)
        return true;  // no stream information first: the reader refuses it
    const unsigned bits = (((info[16] & 1u) << 4) | (info[17] >> 4)) + 1;
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

bool AudioLibraryMayOpen(const char* path) {
    const File in(platform::OpenFile(path, "rb"), std::fclose);
    char head[12];
    if (!in || std::fread(head, 1, sizeof head, in.get()) != sizeof head) return true;  // too short for any reader
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return FlacSampleSizeReadable(in.get());
    // Chunk after chunk with no padding byte, as the library reads them.
    for (unsigned char chunk[8]; std::fread(chunk, 1, sizeof chunk, in.get()) == sizeof chunk;) {
        if (std::memcmp(chunk, "fmt ", 4) == 0) return true;
        if (std::memcmp(chunk, "data", 4) == 0) return false;
        const std::uint32_t size = chunk[4] | (chunk[5] << 8) | (chunk[6] << 16) |
                                   (static_cast<std::uint32_t>(chunk[7]) << 24);
        if (fseeko64(in.get(), size, SEEK_CUR) != 0) break;
    }
    return true;  // no data chunk at all: the library refuses it itself
}

}  // namespace hx::audio
