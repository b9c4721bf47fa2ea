/*
 * Runs a drawing callback in OpenGL feedback mode and parses the resulting stream of floats into
 * primitives with world coordinates. CaptureFeedback sets up the viewport and projection that
 * ReadVertex inverts, so the two must change together. An OpenGL context has to be current on the
 * calling thread beforehand.
 */
#include "GlFeedback.h"

#include <GL/gl.h>

namespace hxtest {
namespace {

// Counted in floats: 4194304 of them, or 16 MiB, allocated for each capture.
constexpr int kFeedbackFloats = 1 << 22;
constexpr float kViewport = 2 * kFeedbackHalfExtent;

// Window coordinates back to world: x and y are shifted by the half extent;
// depth 0..1 runs from z = +64 to z = -64 (the ortho projection looks down -z).
FeedbackVertex ReadVertex(const float* v) {
    // Window point (96, 64, 0.25) becomes (32, 0, 32): half the depth range maps to 64 units.
    return {v[0] - kFeedbackHalfExtent, v[1] - kFeedbackHalfExtent, (0.5f - v[2]) * kViewport,
            v[3], v[4], v[5], v[6]};
}

}  // namespace

std::vector<FeedbackPrimitive> CaptureFeedback(const std::function<void()>& draw, bool* overflowed) {
    std::vector<float> buffer(kFeedbackFloats);
    glViewport(0, 0, static_cast<GLsizei>(kViewport), static_cast<GLsizei>(kViewport));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kFeedbackHalfExtent, kFeedbackHalfExtent, -kFeedbackHalfExtent, kFeedbackHalfExtent,
            -kFeedbackHalfExtent, kFeedbackHalfExtent);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glFeedbackBuffer(kFeedbackFloats, GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative value if the
    // buffer overflowed. A negative value also skips the loop below, which gives the empty result.
    const GLint used = glRenderMode(GL_RENDER);
    if (overflowed) *overflowed = used < 0;

    std::vector<FeedbackPrimitive> primitives;
    constexpr int kVertexFloats = 7;  // x, y, z, r, g, b, a
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        FeedbackPrimitive primitive{FeedbackPrimitive::kOther, {}};
        int count = 0;
        switch (token) {
            case GL_POINT_TOKEN: primitive.type = FeedbackPrimitive::kPoint; count = 1; break;
            case GL_LINE_TOKEN:
            case GL_LINE_RESET_TOKEN: primitive.type = FeedbackPrimitive::kLine; count = 2; break;
            case GL_POLYGON_TOKEN:
                primitive.type = FeedbackPrimitive::kPolygon;
                // Only polygons carry a vertex count, stored as a float after the token. A
                // triangle therefore takes 1 + 1 + 3 * 7 = 23 floats.
                count = static_cast<int>(buffer[i++]);
                break;
            case GL_BITMAP_TOKEN:
            case GL_DRAW_PIXEL_TOKEN:
            // These tokens are followed by a single vertex, the raster position; the type stays
            // kOther.
            case GL_COPY_PIXEL_TOKEN: count = 1; break;
            // Skips the one value that follows the token and records no primitive.
            case GL_PASS_THROUGH_TOKEN: ++i; continue;
            default: return primitives;  // not a token: stop rather than misread
        }
        // The second condition keeps a vertex from being read past the floats actually written.
        for (int k = 0; k < count && i + kVertexFloats <= used; ++k, i += kVertexFloats)
            primitive.vertices.push_back(ReadVertex(&buffer[i]));
        primitives.push_back(std::move(primitive));
    }
    return primitives;
}

std::vector<FeedbackVertex> FeedbackVertices(const std::vector<FeedbackPrimitive>& primitives) {
    std::vector<FeedbackVertex> vertices;
    for (const auto& primitive : primitives)
        vertices.insert(vertices.end(), primitive.vertices.begin(), primitive.vertices.end());
    return vertices;
}

}  // namespace hxtest
