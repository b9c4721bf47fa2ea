// From game space to the audio library's space. The mapping is a mirror
// image: the game's right-handed axes (forward x, left y, up z) become a
// left-handed set, so the listener's up vector has to be mirrored as well
// for left and right to come out as the player sees them.
#pragma once

#include <cmath>

#include "audio/AudioVector.h"
#include "sound/client/ClientLimits.h"

namespace hx::client {

// Whether a game position can be handed to the audio library at all.
inline bool IsFinite(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

inline audio::AudioVector ToAudioPoint(float x, float y, float z) {
    return {-kGameToAudioScale * x, kGameToAudioScale * z, -kGameToAudioScale * y};
}

inline audio::AudioVector ToAudioDirection(float x, float y, float z) { return {-x, z, -y}; }

// The game's up (0, 0, 1) maps to audio (0, 1, 0); with that as the
// listener's up, OpenAL's right (forward x up) would be the game's left.
// The negated vector makes OpenAL's right the game's right; up and down,
// which a stereo mix cannot tell apart, are what the mirror gives up. The
// listener's up is this made orthogonal to the forward (ListenerOrientation).

}  // namespace hx::client
