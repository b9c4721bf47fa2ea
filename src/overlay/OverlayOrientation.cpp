/*
 * Turns three angles into the axes that place a box's or mesh's points.
 */
#include "overlay/OverlayOrientation.h"

#include <cmath>

namespace hx {
namespace {

float Sin(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }
float Cos(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }

}  // namespace

OverlayAxes OrientationAxes(const Vector3& angles) {
    const float pitch = angles.x * kOverlayDegreesToRadians;
    const float yaw = angles.y * kOverlayDegreesToRadians;
    const float roll = angles.z * kOverlayDegreesToRadians;
    const float sp = Sin(pitch), cp = Cos(pitch);
    const float sw = Sin(yaw), cw = Cos(yaw);
    const float sr = Sin(roll), cr = Cos(roll);
    // These are the columns of a rotation that rolls first, then pitches, then yaws. With yaw 90
    // alone, forward is about (0, 1, 0) and left about (-1, 0, 0); a positive pitch tips forward
    // down.
    return {
        {cp * cw, cp * sw, -sp},
        {sr * sp * cw - cr * sw, sr * sp * sw + cr * cw, sr * cp},
        {cr * sp * cw + sr * sw, cr * sp * sw - sr * cw, cr * cp},
    };
}

}  // namespace hx
