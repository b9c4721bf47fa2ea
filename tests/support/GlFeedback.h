// Captures what immediate-mode drawing emits, through OpenGL's feedback mode,
// in world coordinates. The projection maps the cube [-64, 64]^3 onto a
// 128 x 128 viewport with power-of-two scales, so coordinates in it come back
// exactly; the modelview matrix is the identity. Feedback reports primitives
// after clipping: keep what is drawn inside that cube.
#pragma once

#include <functional>
#include <vector>

namespace hxtest {

inline constexpr float kFeedbackHalfExtent = 64.0f;

struct FeedbackVertex {
    float x, y, z;
    float r, g, b, a;
};

struct FeedbackPrimitive {
    enum Type { kPoint, kLine, kPolygon, kOther } type;
    std::vector<FeedbackVertex> vertices;
};

// Sets the viewport and matrices described above (and leaves them set),
// runs draw in feedback mode and returns what it emitted, in order. An empty
// result with overflowed = true means the buffer was too small.
std::vector<FeedbackPrimitive> CaptureFeedback(const std::function<void()>& draw,
                                               bool* overflowed = nullptr);

// Every vertex of every primitive, in order.
std::vector<FeedbackVertex> FeedbackVertices(const std::vector<FeedbackPrimitive>& primitives);

}  // namespace hxtest
