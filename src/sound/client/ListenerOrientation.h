// The listener's orientation as the audio library gets it: the view's
// forward mapped to audio space and normalised, and an up vector orthogonal
// to it. The audio library builds its listener matrix from the two as given,
// so an up that is not orthogonal to the forward scales distances (looking
// up or down made every source louder, and straight up put them all at the
// listener).
#pragma once

#include "audio/AudioVector.h"

namespace hx {

class ListenerOrientation {
public:
    // Aims at a game-space forward. One that is zero or not finite leaves the
    // orientation as it was and gives false.
    bool Aim(float fx, float fy, float fz);

    audio::AudioVector Forward() const { return m_forward; }
    audio::AudioVector Up() const { return m_up; }

private:
    // Facing the game's +x with the game's up mirrored (see AudioSpace.h).
    audio::AudioVector m_forward{-1.0f, 0.0f, 0.0f};
    audio::AudioVector m_up{0.0f, -1.0f, 0.0f};
    // The horizontal direction of the last forward that had one: a view
    // straight up or down keeps the heading it was turned from.
    audio::AudioVector m_heading{-1.0f, 0.0f, 0.0f};
};

}  // namespace hx
