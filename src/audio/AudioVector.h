// A point or direction in the audio library's space (already mapped from
// game space by the caller).
#pragma once

namespace hx::audio {

struct AudioVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

}  // namespace hx::audio
