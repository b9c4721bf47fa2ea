// One loaded clip: its own copy of the decoded samples, and the clip name as
// the script gave it (not the full path).
#pragma once

#include <string>

#include "audio/SampleBuffer.h"

namespace hx {

struct SoundClip {
    audio::SampleBuffer buffer;
    std::string name;
};

}  // namespace hx
