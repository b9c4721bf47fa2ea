// What the overlay tests share: a current GL context per test and vertex
// comparisons on feedback output.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "IDebugOverlay.h"
#include "OffscreenGl.h"
#include "support/GlFeedback.h"

namespace overlaytest {

class GlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(gl.Error(), ""); }
    hxtool::OffscreenGl gl;
};

// Feedback coordinates pass through a float viewport transform; a little
// slack covers coordinates that are not small binary fractions.
inline constexpr float kVertexTolerance = 1e-4f;

::testing::AssertionResult VertexNear(const hxtest::FeedbackVertex& actual, const Vector3& expected,
                                      float tolerance = kVertexTolerance);

// Checks every vertex in order against expected, and the count.
void ExpectVertices(const std::vector<hxtest::FeedbackVertex>& actual,
                    const std::vector<Vector3>& expected, float tolerance = kVertexTolerance);

}  // namespace overlaytest
