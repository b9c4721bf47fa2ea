/*
 * Draws overlay items with immediate-mode OpenGL. Draw hands EmitOverlayShape a stateless backend
 * that maps shape calls to GL calls, and the OverlayDrawing object brackets a run of items with
 * the texturing switch.
 */
#include "overlay/OverlayDrawer.h"

#include <GL/gl.h>

#include "overlay/OverlayShapes.h"

namespace hx {
namespace {

// The shapes' calls, straight onto OpenGL 1.1.
struct GlBackend {
    static GLenum Mode(OverlayBatch batch) {
        switch (batch) {
            case OverlayBatch::kTriangles: return GL_TRIANGLES;
            case OverlayBatch::kTriangleStrip: return GL_TRIANGLE_STRIP;
            case OverlayBatch::kLines: break;
        }
        // Lines leave the switch and land here, so a mode is returned for any batch value.
        return GL_LINES;
    }
    void Begin(OverlayBatch batch) { glBegin(Mode(batch)); }
    void End() { glEnd(); }
    void Vertex(float x, float y, float z) { glVertex3f(x, y, z); }
    void Color(float r, float g, float b) { glColor3f(r, g, b); }
    void Color(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
    void LineWidth(float width) { glLineWidth(width); }
    void PolygonLines() { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }
    void PolygonFill() { glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); }
};

}  // namespace

void OverlayDrawing::Draw(const OverlayItem& item) {
    if (!m_texturingOff) {
        glDisable(GL_TEXTURE_2D);
        m_texturingOff = true;
    }
    GlBackend gl;
    EmitOverlayShape(gl, item);
}

OverlayDrawing::~OverlayDrawing() {
    // The earlier state is not read: texturing ends up on if anything was drawn, and untouched
    // otherwise.
    if (m_texturingOff) glEnable(GL_TEXTURE_2D);
}

}  // namespace hx
