#include "audio/WavHeaderGuard.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Files.h"

namespace hx::audio {

bool AudioLibraryMayOpen(const char* path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(platform::OpenFile(path, "rb"), std::fclose);
    char head[12];
    if (!in || std::fread(head, 1, sizeof head, in.get()) != sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return true;  // not a WAV: other readers, or none, will have it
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
