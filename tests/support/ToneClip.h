// A tone (support/AudioFiles.h) as a loaded clip, for tests and benchmarks
// that hand definitions to the client directly. Header only: its users link
// the library's code (hx_core), which the rest of the support code does not.
#pragma once

#include <memory>
#include <string>

#include "sound/core/SoundClip.h"
#include "support/AudioFiles.h"

namespace hxtest {

// Null when the audio library refuses the samples.
inline std::unique_ptr<hx::SoundClip> ToneClip(const std::string& name, const Tone& tone) {
    const std::vector<std::int16_t> samples = ToneSamples(tone);
    auto clip = std::make_unique<hx::SoundClip>();
    clip->name = name;
    if (!clip->buffer.LoadFromSamples(samples.data(), samples.size(), static_cast<unsigned>(tone.channels),
                                      static_cast<unsigned>(tone.rate)))
        return nullptr;
    return clip;
}

}  // namespace hxtest
