// One loaded clip: a handle on the decoded samples of its file, shared with
// every other clip of that file and with the buffer cache, and the clip name
// as the script gave it (not the full path).
#pragma once

#include <string>

#include "audio/SampleBuffer.h"

namespace hx {

struct SoundClip {
    audio::SampleBuffer buffer;
    std::string name;
};

}  // namespace hx
