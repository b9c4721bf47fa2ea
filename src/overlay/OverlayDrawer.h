// Draws overlay items with OpenGL 1.1 immediate mode in the caller's current
// frame: one glBegin/glEnd batch per item, nothing kept between frames. The
// GL state the drawing leaves behind is part of its contract:
//   - GL_TEXTURE_2D enabled (it is disabled while items are drawn);
//   - line width 2.5 after a line, a two-point item or an arrow;
//   - polygon mode GL_FILL for front and back after a box or a sphere;
//   - the current color of the last item drawn.
#pragma once

#include "overlay/OverlayItem.h"

namespace hx {

// Items are drawn with texturing off, and texturing is on after them. A run of
// items drawn in one go switches it off once before the first and on once
// after the last: the same state at every point the caller can see, without
// a state change (and the driver's revalidation) per item.
class OverlayDrawing {
public:
    OverlayDrawing() = default;
    ~OverlayDrawing();  // texturing on, if any item was drawn
    OverlayDrawing(const OverlayDrawing&) = delete;
    OverlayDrawing& operator=(const OverlayDrawing&) = delete;

    // Draws the item's batch by its kind; an unknown kind draws nothing.
    void Draw(const OverlayItem& item);

private:
    bool m_texturingOff = false;
};

}  // namespace hx
