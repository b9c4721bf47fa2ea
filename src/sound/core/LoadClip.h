// Turning the clip names of a script load into loaded clips.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sound/core/SoundClip.h"

namespace hx {

class ClipDecodeAhead;
class KeyValues;
struct DefinitionKeySymbols;

enum class ClipOutcome : std::uint8_t {
    Loaded,       // decoded, or shared from the cache
    Missing,      // nothing at the full path
    NotAFile,     // a directory or another non-regular file
    Undecodable,  // a file the audio library could not decode
    OutOfMemory,  // decoded or held, its samples did not fit in memory
};

// What became of one clip, for a load report.
struct ClipLoadResult {
    ClipOutcome outcome = ClipOutcome::Loaded;
    std::string fullPath;
    std::string audioMessage;  // what the audio library wrote while loading it
};

// Full clip paths are formatted into this many bytes; longer ones are cut,
// and the cut path is what is opened and cached.
inline constexpr int kClipPathSize = 256;

// "<game directory>/sound/<name>", cut as above: into out (zero-terminated),
// or as a string.
std::string_view FormatClipPath(char (&out)[kClipPathSize], const char* gameDirectory,
                                const char* name);
std::string ClipPath(const char* gameDirectory, const char* name);

// Loads the clips of one load, in the order the definitions name them. Each
// full path is decoded once for the life of the module (SoundBufferCache)
// and every clip of it shares those samples. On failure Load prints
// "Failed to load: <full path>" and returns null; nothing is cached, so the
// next reference tries the file again.
//
// With decode threads, the first file that is not cached makes the loader
// queue every uncached file the rest of its definitions block names, and
// workers decode them while the definitions are parsed. What is printed,
// cached and returned stays exactly what a loader without threads gives.
class ClipLoader {
public:
    explicit ClipLoader(unsigned decodeThreads = 0);
    ~ClipLoader();
    ClipLoader(const ClipLoader&) = delete;
    ClipLoader& operator=(const ClipLoader&) = delete;

    // The definition whose clips are loaded next (the definition parse calls
    // this); the rest of its block follows through its siblings.
    void Reached(KeyValues* definition, const DefinitionKeySymbols& symbols);
    std::unique_ptr<SoundClip> Load(const char* name);
    // The same load, telling what happened in result. The audio library's
    // messages still reach its error output.
    std::unique_ptr<SoundClip> Load(const char* name, ClipLoadResult& result);
    // The worker threads started so far (none while what is left to decode
    // is little or nothing: see ClipDecodeAhead::Start).
    unsigned DecodeWorkers() const;

private:
    void QueueRestOfBlock();
    std::unique_ptr<SoundClip> LoadNoting(const char* name, ClipLoadResult* result);

    unsigned m_decodeThreads;
    std::unique_ptr<ClipDecodeAhead> m_ahead;
    KeyValues* m_current = nullptr;
    KeyValues* m_expectedNext = nullptr;  // the current one's next sibling
    const DefinitionKeySymbols* m_symbols = nullptr;
    bool m_blockQueued = false;
};

// One clip on its own, without threads.
std::unique_ptr<SoundClip> LoadClip(const char* name);

}  // namespace hx
