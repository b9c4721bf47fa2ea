// Turning a clip name from a script into a loaded clip.
#pragma once

#include <memory>

#include "sound/core/SoundClip.h"

namespace hx {

// Full clip paths are formatted into this many bytes; longer ones are cut,
// and the cut path is what is opened and cached.
inline constexpr int kClipPathSize = 256;

// Loads "<game directory>/sound/<name>" into a clip of its own. Each full
// path is decoded once for the life of the module (SoundBufferCache); later
// clips of the same path copy the cached samples. On failure prints
// "Failed to load: <full path>" and returns null; nothing is cached, so the
// next reference tries the file again.
std::unique_ptr<SoundClip> LoadClip(const char* name);

}  // namespace hx
