#include "sound/core/LoadClip.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "hostlink/HostConsole.h"
#include "keyvalues/KeyValues.h"
#include "sound/core/ClipDecodeAhead.h"
#include "sound/core/GameDirectory.h"
#include "sound/core/SoundBufferCache.h"
#include "sound/core/SoundDefinition.h"

namespace hx {

// What formatting "%s/sound/%s" into kClipPathSize bytes gives, without the
// formatter: this runs for every clip reference.
std::string_view FormatClipPath(char (&out)[kClipPathSize], const char* gameDirectory,
                                const char* name) {
    std::size_t length = 0;
    auto append = [&](std::string_view part) {
        const std::size_t take = std::min(part.size(), kClipPathSize - 1 - length);
        std::memcpy(out + length, part.data(), take);
        length += take;
    };
    append(gameDirectory);
    append("/sound/");
    append(name);
    out[length] = '\0';
    return std::string_view(out, length);
}

std::string ClipPath(const char* gameDirectory, const char* name) {
    char path[kClipPathSize];
    return std::string(FormatClipPath(path, gameDirectory, name));
}

ClipLoader::ClipLoader(unsigned decodeThreads) : m_decodeThreads(decodeThreads) {}
ClipLoader::~ClipLoader() = default;

void ClipLoader::Reached(KeyValues* definition, const DefinitionKeySymbols& symbols) {
    if (definition != m_expectedNext || !definition) m_blockQueued = false;  // a new block
    m_current = definition;
    m_expectedNext = definition ? definition->NextSibling() : nullptr;
    m_symbols = &symbols;
}

// Every file not yet cached that this definition and the later ones of its
// block name, in the order of their first reference.
void ClipLoader::QueueRestOfBlock() {
    m_blockQueued = true;
    SoundBufferCache* cache = g_SoundBufferCache.Pointer();
    if (!m_current || !m_symbols || !cache) return;
    if (!m_ahead) m_ahead = std::make_unique<ClipDecodeAhead>(m_decodeThreads);
    const char* gameDirectory = GameDirectory();
    const ClipNameVisitor queue = [&](const char* name) {
        std::string path = ClipPath(gameDirectory, name);
        if (!cache->Find(path)) m_ahead->Queue(path);
    };
    for (KeyValues* definition = m_current; definition; definition = definition->NextSibling())
        ForEachClipName(definition, *m_symbols, queue);
    m_ahead->Start();
}

std::unique_ptr<SoundClip> ClipLoader::Load(const char* name) {
    const char* clipName = name ? name : "";
    char pathText[kClipPathSize];
    const std::string_view cachedPath = FormatClipPath(pathText, GameDirectory(), clipName);

    // The cache exists from module load to unload; a program that builds the
    // core without the module frame simply decodes every time.
    SoundBufferCache* cache = g_SoundBufferCache.Pointer();
    if (cache) {
        if (const audio::SampleBuffer* cached = cache->Find(cachedPath))
            return std::unique_ptr<SoundClip>(new SoundClip{*cached, clipName});
    }
    const std::string path(cachedPath);

    if (m_decodeThreads > 0 && cache && !m_blockQueued) QueueRestOfBlock();
    audio::DecodedSamples decoded;
    const bool decodedAhead = m_ahead && m_ahead->Take(path, decoded);
    std::unique_ptr<SoundClip> clip;
    {
        // Opening a file and making a buffer may write the audio library's
        // error output: while workers run, those calls hold their lock.
        // Decoding needs none.
        const bool quiet =
            decodedAhead && audio::MakesBufferQuietly(decoded, cache && cache->Size() > 0);
        const bool guarded = m_ahead && !quiet;
        std::unique_lock<std::mutex> audioErrors;
        if (guarded) audioErrors = m_ahead->AudioErrorsLock();
        bool decodedHere = false;
        if (!decodedAhead) {
            audio::ClipFile file;
            if (file.Open(path)) {
                if (guarded) audioErrors.unlock();
                decodedHere = file.Decode(decoded);
                if (guarded) audioErrors.lock();
            }
        }
        if (decodedAhead || decodedHere) {
            clip.reset(new SoundClip{audio::SampleBuffer(), clipName});
            if (!audio::MakeSampleBuffer(decoded, clip->buffer)) clip.reset();
        }
    }
    if (!clip) {
        ConsolePrint("Failed to load: %s\n", path.c_str());
        return nullptr;
    }
    if (cache) cache->Insert(path, clip->buffer);
    return clip;
}

std::unique_ptr<SoundClip> LoadClip(const char* name) { return ClipLoader().Load(name); }

}  // namespace hx
