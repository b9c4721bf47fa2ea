#include "sound/core/LoadClip.h"

#include <string>

#include "frame/HostConsole.h"
#include "frame/HostTables.h"
#include "keyvalues/KeyValues.h"
#include "platform/Platform.h"
#include "sound/core/SoundBufferCache.h"

namespace hx {
namespace {

// Asked of the host on every call: the game may change directory.
const char* GameDirectory() {
    auto gameDirectory = host::ClientEntryFn<host::GameDirectoryFn>(host::kGameDirectory);
    const char* dir = gameDirectory ? gameDirectory() : nullptr;
    return dir ? dir : "";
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
    // A directory or FIFO at the path would hang the audio library's reader.
    if (!platform::IsRegularFile(fullPath) || !clip->buffer.loadFromFile(key)) {
        ConsolePrint("Failed to load: %s\n", fullPath);
        return nullptr;
    }
    if (cache) cache->Insert(key, clip->buffer);
    return clip;
}

}  // namespace hx
