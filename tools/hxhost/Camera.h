// What hxhost draws under the overlay: the view of the scene's camera and
// the ground with the listener on it.
#pragma once

#include "Scene.h"

namespace hxhost {

// Loads the projection and model-view matrices. The top view looks straight
// down with the listener's forward direction pointing up the picture, so the
// listener's left is the picture's left; the perspective view looks over the
// listener's shoulder.
void SetCamera(const Scene& scene, Vec3 listener, Vec3 forward);

// The ground grid around the listener and an arrowhead where it faces.
void DrawWorld(const Scene& scene, Vec3 listener, Vec3 forward);

}  // namespace hxhost
