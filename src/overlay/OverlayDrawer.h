// Draws overlay items with OpenGL 1.1 immediate mode in the caller's current
// frame: one glBegin/glEnd batch per item, nothing kept between frames. The
// GL state the drawing leaves behind is part of its contract:
//   - GL_TEXTURE_2D enabled (it is disabled while items are drawn);
//   - line width 2.5 after a line, a two-point item or an arrow;
//   - polygon mode GL_FILL for front and back after a box or a sphere;
//   - the current colour of the last item drawn.
#pragma once

#include "overlay/OverlayItem.h"

namespace hx {

// Draws one item: texturing off, the item's batch, texturing on.
void DrawOverlayItem(const OverlayItem& item);

}  // namespace hx
