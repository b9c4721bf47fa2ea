#include "sound/core/LoadClip.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <sstream>

#include "audio/Device.h"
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

namespace {

// Why a path did not load: nothing there, something that is not a file, or
// a file the audio library refused.
ClipOutcome FailureAt(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return ClipOutcome::Missing;
    return std::filesystem::is_regular_file(status) ? ClipOutcome::Undecodable : ClipOutcome::NotAFile;
}

// Keeps what the audio library writes while alive, then passes it on to
// where it would have gone. Whoever makes one must be the only thread that
// can write that output.
class AudioMessages {
public:
    explicit AudioMessages(std::string* kept) : m_kept(kept) {
        if (m_kept) m_previous = audio::RedirectLibraryMessages(m_said.rdbuf());
    }
    ~AudioMessages() {
        if (!m_kept) return;
        audio::RedirectLibraryMessages(m_previous);
        try {
            const std::string said = m_said.str();
            if (m_previous && !said.empty()) m_previous->sputn(said.data(), static_cast<std::streamsize>(said.size()));
            *m_kept += said;
        } catch (const std::bad_alloc&) {
            // The report misses this message; the console still had it.
        }
    }
    AudioMessages(const AudioMessages&) = delete;
    AudioMessages& operator=(const AudioMessages&) = delete;

private:
    std::string* m_kept;
    std::ostringstream m_said;
    std::streambuf* m_previous = nullptr;
};

}  // namespace

ClipLoader::ClipLoader(unsigned decodeThreads) : m_decodeThreads(decodeThreads) {}
ClipLoader::~ClipLoader() = default;

unsigned ClipLoader::DecodeWorkers() const { return m_ahead ? m_ahead->Workers() : 0; }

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

std::unique_ptr<SoundClip> ClipLoader::Load(const char* name) { return LoadNoting(name, nullptr); }

std::unique_ptr<SoundClip> ClipLoader::Load(const char* name, ClipLoadResult& result) {
    result = ClipLoadResult{};
    return LoadNoting(name, &result);
}

std::unique_ptr<SoundClip> ClipLoader::LoadNoting(const char* name, ClipLoadResult* result) {
    const char* clipName = name ? name : "";
    char pathText[kClipPathSize];
    const std::string_view cachedPath = FormatClipPath(pathText, GameDirectory(), clipName);
    if (result) result->fullPath = std::string(cachedPath);

    // The cache exists from module load to unload; a program that builds the
    // core without the module frame simply decodes every time.
    SoundBufferCache* cache = g_SoundBufferCache.Pointer();
    if (cache) {
        if (const audio::SampleBuffer* cached = cache->Find(cachedPath))
            return std::unique_ptr<SoundClip>(new SoundClip{*cached, clipName});
    }
    const std::string path(cachedPath);

    if (m_decodeThreads > 0 && cache && !m_blockQueued) {
        try {
            QueueRestOfBlock();
        } catch (const std::bad_alloc&) {
            // What was queued is decoded ahead; the rest is loaded here.
        }
    }
    AheadClip ahead;
    const bool decodedAhead = m_ahead && m_ahead->Take(path, ahead);
    audio::DecodedSamples& decoded = ahead.decoded;
    std::unique_ptr<SoundClip> clip;
    bool outOfMemory = false;
    // A clip too large for the memory left fails as any clip that cannot
    // load; the allocation failure goes no further.
    try {
        if (ahead.buffer) {
            // Made by a worker, where that printed nothing.
            clip.reset(new SoundClip{*ahead.buffer, clipName});
        } else {
            // Opening a file and making a buffer may write the audio library's
            // error output: while workers run, those calls hold their lock.
            // Decoding needs none.
            const bool quiet =
                decodedAhead && audio::MakesBufferQuietly(decoded, cache && cache->Size() > 0);
            // A load report keeps the messages: the lock then covers their swap.
            const bool guarded = m_ahead && (!quiet || result);
            std::unique_lock<std::mutex> audioErrors;
            if (guarded) audioErrors = m_ahead->AudioErrorsLock();
            AudioMessages messages(result ? &result->audioMessage : nullptr);
            bool decodedHere = false;
            if (!decodedAhead) {
                audio::ClipFile file;
                if (file.Open(path)) {
                    if (guarded && !result) audioErrors.unlock();
                    decodedHere = file.Decode(decoded);
                    if (guarded && !result) audioErrors.lock();
                }
            }
            if (decodedAhead || decodedHere) {
                clip.reset(new SoundClip{audio::SampleBuffer(), clipName});
                if (!audio::MakeSampleBuffer(decoded, clip->buffer)) clip.reset();
            }
        }
    } catch (const std::bad_alloc&) {
        clip.reset();
        outOfMemory = true;
    }
    ahead = AheadClip();  // before the next clip needs the room
    if (result && !clip) result->outcome = outOfMemory ? ClipOutcome::OutOfMemory : FailureAt(path);
    if (!clip) {
        ConsolePrint("Failed to load: %s\n", path.c_str());
        return nullptr;
    }
    if (cache) cache->Insert(path, clip->buffer);
    return clip;
}

std::unique_ptr<SoundClip> LoadClip(const char* name) { return ClipLoader().Load(name); }

}  // namespace hx
