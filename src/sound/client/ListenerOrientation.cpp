#include "sound/client/ListenerOrientation.h"

#include <algorithm>
#include <cmath>

#include "sound/client/AudioSpace.h"

namespace hx {

namespace {
// Below this horizontal part (of a unit forward) the view counts as straight
// up or down: about 0.00006 degrees from vertical.
constexpr float kVertical = 1e-6f;
}  // namespace

bool ListenerOrientation::Aim(float fx, float fy, float fz) {
    audio::AudioVector f = client::ToAudioDirection(fx, fy, fz);
    if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.z)) return false;
    // Scaled by the largest component first, so that neither huge nor tiny
    // vectors overflow or vanish while they are normalised.
    float scale = std::max({std::fabs(f.x), std::fabs(f.y), std::fabs(f.z)});
    if (scale == 0.0f) return false;
    f = {f.x / scale, f.y / scale, f.z / scale};
    float length = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    f = {f.x / length, f.y / length, f.z / length};

    // Audio space's vertical axis is y.
    float horizontal = std::sqrt(f.x * f.x + f.z * f.z);
    if (horizontal >= kVertical) m_heading = {f.x / horizontal, 0.0f, f.z / horizontal};
    else horizontal = 0.0f;
    // The mirrored up (0, -1, 0) with its part along f removed, normalised:
    // written out so that it stays exact near the vertical. It keeps the
    // audio library's right (forward x up) on the game's right at every
    // pitch; straight up or down it lies along the heading.
    m_forward = f;
    m_up = {f.y * m_heading.x, -horizontal, f.y * m_heading.z};
    return true;
}

}  // namespace hx
