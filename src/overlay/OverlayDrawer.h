// Draws one overlay item with OpenGL 1.1 immediate mode in the caller's
// current frame: one glBegin/glEnd batch per item, nothing kept between
// frames. The GL state each kind leaves behind is part of its contract:
//   - GL_TEXTURE_2D enabled after every item (disabled while it is drawn);
//   - line width 2.5 after a line, a two-point item or an arrow;
//   - polygon mode GL_FILL for front and back after a box or a sphere;
//   - the current colour of the last item drawn.
#pragma once

#include "overlay/OverlayItem.h"

namespace hx {

inline constexpr float kOverlayLineWidth = 2.5f;
inline constexpr float kOverlayColourScale = 255.0f;
inline constexpr double kOverlayPi = 3.141592653589793;
inline constexpr double kOverlayTwoPi = 6.283185307179586;
inline constexpr float kOverlayDirectionEpsilon = 1.1920929e-7f;

// Disables texturing, draws the item by its kind (an unknown kind draws
// nothing), enables texturing.
void DrawOverlayItem(const OverlayItem& item);

}  // namespace hx
