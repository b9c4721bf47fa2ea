// Turning pitch, yaw and roll in degrees into the three axes of a box or a
// mesh, and placing local points with them. The precision is part of the
// result: sines and cosines in double, rounded to float, everything else in
// float, so the same angles give the same vertices on every build.
#pragma once

#include "IDebugOverlay.h"

namespace hx {

inline constexpr float kOverlayDegreesToRadians = 0.017453292f;

struct OverlayAxes {
    Vector3 forward, left, up;
};

// angles: pitch (x), yaw (y), roll (z) in degrees.
OverlayAxes OrientationAxes(const Vector3& angles);

// origin + x·forward + y·left + z·up, in float arithmetic.
inline Vector3 OrientPoint(const OverlayAxes& axes, const Vector3& origin, const Vector3& local) {
    return {origin.x + local.x * axes.forward.x + local.y * axes.left.x + local.z * axes.up.x,
            origin.y + local.x * axes.forward.y + local.y * axes.left.y + local.z * axes.up.y,
            origin.z + local.x * axes.forward.z + local.y * axes.left.z + local.z * axes.up.z};
}

}  // namespace hx
