// The client's parsed form of one sound script entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sound/core/SoundClip.h"

namespace hx {

using SoundClipPtr = std::unique_ptr<SoundClip>;

struct SoundDefinition {
    std::string name = "!!UNKNOWN!!";
    int channel = 0;
    float attn = 1.0f;
    float vol = 1.0f;
    float vol_var = 1.0f;
    float pitch_min = 1.0f;
    float pitch_max = 1.0f;
    bool playlooped = false;
    float maxDistance = 1024.0f;
    std::string blend;
    SoundClipPtr clip;
    std::vector<SoundClipPtr> clips;
    SoundClipPtr clip_local;
    std::vector<SoundClipPtr> clips_local;
    SoundClipPtr clip_far;
    std::vector<SoundClipPtr> clips_far;
};

}  // namespace hx
