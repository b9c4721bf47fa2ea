#include "sound/core/LoadClip.h"

#include <SFML/Audio/InputSoundFile.hpp>

#include <algorithm>
#include <string>
#include <vector>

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
bool DecodeFile(const std::string& path, sf::SoundBuffer& buffer) {
    // A directory or FIFO at the path would hang the audio library's reader.
    if (!platform::IsRegularFile(path.c_str())) return false;
    sf::InputSoundFile file;
    if (!file.openFromFile(path)) return false;
    const sf::Uint64 claimed = file.getSampleCount();
    constexpr sf::Uint64 kStep = 1 << 16;  // samples decoded per read
    std::vector<sf::Int16> samples;
    std::vector<sf::Int16> step(kStep);
    while (samples.size() < claimed) {
        // No more than the header claims: a file holding more keeps the
        // claimed samples, as the library's own load does.
        sf::Uint64 read = file.read(step.data(), std::min<sf::Uint64>(kStep, claimed - samples.size()));
        if (read == 0) break;
        samples.insert(samples.end(), step.begin(), step.begin() + static_cast<std::ptrdiff_t>(read));
    }
    if (samples.size() != claimed || samples.empty()) return false;
    return buffer.loadFromSamples(samples.data(), samples.size(), file.getChannelCount(),
                                  file.getSampleRate());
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
        if (const sf::SoundBuffer* cached = cache->Find(key))
            return std::unique_ptr<SoundClip>(new SoundClip{*cached, clipName});
    }

    auto clip = std::unique_ptr<SoundClip>(new SoundClip{sf::SoundBuffer(), clipName});
    if (!DecodeFile(key, clip->buffer)) {
        ConsolePrint("Failed to load: %s\n", fullPath);
        return nullptr;
    }
    if (cache) cache->Insert(key, clip->buffer);
    return clip;
}

}  // namespace hx
