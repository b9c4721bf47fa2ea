/*
 * Compares captured vertices with expected points axis by axis and reports both points when they
 * differ.
 */
#include "OverlayTestSupport.h"

#include <cmath>

namespace overlaytest {

::testing::AssertionResult VertexNear(const hxtest::FeedbackVertex& actual, const Vector3& expected,
                                      float tolerance) {
    // Each axis is held to the tolerance on its own. A NaN makes its comparison false and so
    // counts as a mismatch.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << ", " << actual.z
                                         << "), expected (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}

void ExpectVertices(const std::vector<hxtest::FeedbackVertex>& actual,
                    const std::vector<Vector3>& expected, float tolerance) {
    // Leaves this function when the counts differ, so the loop can't read past the end of actual.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(VertexNear(actual[i], expected[i], tolerance)) << "vertex " << i;
}

}  // namespace overlaytest
