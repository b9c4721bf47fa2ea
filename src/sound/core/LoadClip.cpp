#include "sound/core/LoadClip.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/SoundFileReader.h"
#include "hostlink/HostConsole.h"
#include "hostlink/HostTables.h"
#include "keyvalues/KeyValues.h"
#include "platform/Platform.h"
#include "sound/core/SoundBufferCache.h"

namespace hx {
namespace {

// Asked of the host on every call: the game may change directory.
const char* GameDirectory() {
    auto gameDirectory = host::Entry<host::kGameDirectory>();
    const char* dir = gameDirectory ? gameDirectory() : nullptr;
    return dir ? dir : "";
}

// Decodes the whole file into buffer, as the audio library's loadFromFile
// does (a file with fewer samples than its header claims fails), but in
// steps: that call sizes its sample array from the header alone, so a tiny
// file claiming billions of samples took gigabytes or threw bad_alloc.
bool DecodeFile(const std::string& path, audio::SampleBuffer& buffer) {
    // A directory or FIFO at the path would hang the audio library's reader.
    if (!platform::IsRegularFile(path.c_str())) return false;
    audio::SoundFileReader file;
    if (!file.Open(path.c_str())) return false;
    const std::uint64_t claimed = file.SampleCount();
    constexpr std::uint64_t kStep = 1 << 16;  // samples decoded per read
    std::vector<std::int16_t> samples;
    std::vector<std::int16_t> step(kStep);
    while (samples.size() < claimed) {
        // No more than the header claims: a file holding more keeps the
        // claimed samples, as the library's own load does.
        std::uint64_t read = file.Read(step.data(), std::min<std::uint64_t>(kStep, claimed - samples.size()));
        if (read == 0) break;
        samples.insert(samples.end(), step.begin(), step.begin() + static_cast<std::ptrdiff_t>(read));
    }
    if (samples.size() != claimed || samples.empty()) return false;
    return buffer.LoadFromSamples(samples.data(), samples.size(), file.ChannelCount(),
                                  file.SampleRate());
}

}  // namespace

std::unique_ptr<SoundClip> LoadClip(const char* name) {
    const char* clipName = name ? name : "";
    char fullPath[kClipPathSize];
    FormatBounded(fullPath, sizeof fullPath, "%s/sound/%s", GameDirectory(), clipName);
    const std::string key(fullPath);

    // The cache exists from module load to unload; a program that builds the
    // core without the module frame simply decodes every time.
    SoundBufferCache* cache = g_SoundBufferCache.Pointer();
    if (cache) {
        if (const audio::SampleBuffer* cached = cache->Find(key))
            return std::unique_ptr<SoundClip>(new SoundClip{*cached, clipName});
    }

    auto clip = std::unique_ptr<SoundClip>(new SoundClip{audio::SampleBuffer(), clipName});
    if (!DecodeFile(key, clip->buffer)) {
        ConsolePrint("Failed to load: %s\n", fullPath);
        return nullptr;
    }
    if (cache) cache->Insert(key, clip->buffer);
    return clip;
}

}  // namespace hx
