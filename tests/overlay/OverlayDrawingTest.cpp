// What each kind of item emits, captured with GL feedback in a real context,
// and the GL state the drawing leaves behind.
#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <set>

#include "OverlayTestSupport.h"
#include "overlay/DebugOverlay.h"

namespace {

using hxtest::FeedbackPrimitive;
using hxtest::FeedbackVertex;
using overlaytest::ExpectVertices;
using overlaytest::VertexNear;

constexpr Vector3 kZero{0, 0, 0};
constexpr float kOnce = 0.0f;  // drawn at the next Draw only

// gtest builds a new fixture for each test, so neither the GL state nor the queue carries over.
// The context sits in the base class and the overlay here, so the overlay is destroyed first,
// while the context still exists.
class OverlayDrawing : public overlaytest::GlTest {
protected:
    // The base class checks the context before Init runs. Init has to come before the tests add
    // items, because adds made earlier are dropped.
    void SetUp() override {
        GlTest::SetUp();
        overlay.Init();
    }
    // Runs exactly one Draw in feedback mode, which also uses up the items added with kOnce. A
    // test can therefore add, capture and add again without old items mixing in. An overflowed
    // buffer would cut the list short and falsify the counts, so it fails the test.
    std::vector<FeedbackPrimitive> Capture() {
        bool overflowed = false;
        auto primitives = hxtest::CaptureFeedback([&] { overlay.Draw(); }, &overflowed);
        EXPECT_FALSE(overflowed);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return primitives;
    }
    hx::CDebugOverlay overlay;
};

// The comparison is a bool and adds 0 or 1 to the count.
size_t Count(const std::vector<FeedbackPrimitive>& primitives, FeedbackPrimitive::Type type) {
    size_t n = 0;
    for (const auto& p : primitives) n += p.type == type;
    return n;
}

TEST_F(OverlayDrawing, BoxIsTwelveTrianglesFaceByFace) {
    // The extents are relative to the position: x = 10 with -1 and 1 gives faces at 9 and 11.
    // These are small whole numbers, so the checks below can compare exactly.
    overlay.AddBox({10, 0, 0}, {-1, -1, -1}, {1, 1, 1}, kZero, 255, 0, 0, 255, kOnce, false);
    const auto primitives = Capture();
    ASSERT_EQ(primitives.size(), 12u);
    const auto vertices = hxtest::FeedbackVertices(primitives);
    ASSERT_EQ(vertices.size(), 36u);
    // A set drops repeats, so 36 vertices must leave just the two x values of the box.
    std::set<float> xs;
    for (const auto& v : vertices) {
        xs.insert(v.x);
        EXPECT_EQ(std::fabs(v.y), 1.0f);
        EXPECT_EQ(std::fabs(v.z), 1.0f);
    }
    EXPECT_EQ(xs, (std::set<float>{9.0f, 11.0f}));
    // First face at the smallest x, its first triangle from the corner (9, -1, -1).
    ExpectVertices({vertices.begin(), vertices.begin() + 3}, {{9, -1, -1}, {9, 1, 1}, {9, -1, 1}});

    // Faces in the order -x, +x, -y, +y, -z, +z, two triangles each, each
    // triangle lying in its face's plane.
    struct Plane {
        // Index into the c array below: 0 is x, 1 is y and 2 is z.
        int axis;
        float value;
    };
    const Plane faces[6] = {{0, 9}, {0, 11}, {1, -1}, {1, 1}, {2, -1}, {2, 1}};
    // Two triangles share a face, so t / 2 picks it: triangle 5 gives face 2, which is axis 1 at
    // -1, the -y side.
    for (size_t t = 0; t < 12; ++t) {
        const Plane& face = faces[t / 2];
        for (const auto& v : primitives[t].vertices) {
            const float c[3] = {v.x, v.y, v.z};
            EXPECT_EQ(c[face.axis], face.value) << "triangle " << t;
        }
    }
}

TEST_F(OverlayDrawing, YawNinetyTurnsLocalXOntoWorldY) {
    // Long in local x (-1 to 3), so the turn shows in the extents.
    overlay.AddBox(kZero, {-1, -1, -1}, {3, 1, 1}, {0, 90, 0}, 255, 255, 255, 255, kOnce, false);
    const auto vertices = hxtest::FeedbackVertices(Capture());
    ASSERT_EQ(vertices.size(), 36u);
    // The limits start far outside the box on the wrong side, so the first vertex replaces them
    // all.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const auto& v : vertices) {
        const float c[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) lo[k] = std::fmin(lo[k], c[k]), hi[k] = std::fmax(hi[k], c[k]);
    }
    // The turn maps (x, y) to (-y, x). Local x from -1 to 3 becomes world y from -1 to 3, and
    // local y from -1 to 1 becomes world x from 1 to -1. The turned values come from rounded sines
    // and cosines, hence the tolerance.
    EXPECT_NEAR(lo[0], -1, 1e-5);
    EXPECT_NEAR(hi[0], 1, 1e-5);
    EXPECT_NEAR(lo[1], -1, 1e-5);
    EXPECT_NEAR(hi[1], 3, 1e-5);
    EXPECT_NEAR(lo[2], -1, 1e-5);
    EXPECT_NEAR(hi[2], 1, 1e-5);
    // Corner 0 (local -1, -1, -1): local -y is world +x.
    EXPECT_TRUE(VertexNear(vertices[0], {1, -1, -1}));
}

TEST_F(OverlayDrawing, PitchAndRollFollowTheirAxes) {
    // Pitch 90 turns forward (local x) down onto world -z; roll 90 turns
    // local z (up) onto world -y, so local y (left) goes to world +z.
    overlay.AddBox(kZero, {0, 0, 0}, {2, 0, 0}, {90, 0, 0}, 255, 255, 255, 255, kOnce, false);
    auto vertices = hxtest::FeedbackVertices(Capture());
    // The box has no thickness in y or z, so its corners fall on just two points. Its triangles
    // have no area but must still come back, 3 vertices for each of 12.
    ASSERT_EQ(vertices.size(), 36u);
    // Corner 1 is the local point (2, 0, 0); it first shows in the second face.
    EXPECT_TRUE(VertexNear(vertices[6], {0, 0, -2})) << "corner 5 of face +x";

    // The points are unit vectors, so each result shows where one axis went. Roll turns about x,
    // which is why (1, 0, 0) must come back unchanged.
    const Vector3 mesh[3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    overlay.AddMesh(kZero, {0, 0, 90}, mesh, 3, 255, 255, 255, 255, kOnce);
    vertices = hxtest::FeedbackVertices(Capture());
    ExpectVertices(vertices, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}});
}

TEST_F(OverlayDrawing, WireframeBoxDrawsEdgesAndLeavesFill) {
    overlay.AddBox({10, 0, 0}, {-1, -1, -1}, {1, 1, 1}, kZero, 255, 0, 0, 255, kOnce, true);
    const auto primitives = Capture();
    // Polygon mode GL_LINE: each of the 12 triangles comes back as 3 edges.
    EXPECT_EQ(Count(primitives, FeedbackPrimitive::kLine), 36u);
    EXPECT_EQ(Count(primitives, FeedbackPrimitive::kPolygon), 0u);
    // GL reports the front and back polygon modes separately, so the query writes two values.
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], GL_FILL);
}

TEST_F(OverlayDrawing, SphereStripVertexCount) {
    // The positive cases fit 4 * (slices + 1) * (stacks + 1) strip vertices, with each count
    // capped at 256. For 4 by 2 that is 4 * 5 * 3 = 60 vertices and 58 triangles; for 257 by 1 it
    // is 4 * 257 * 2 = 2056 and 2054. A zero or negative count gives no triangles at all, whatever
    // the other one is.
    struct Case {
        int slices, stacks;
        size_t triangles;  // a strip of n vertices makes n - 2 triangles
    };
    // Counts beyond 256 draw as 256 (found by fuzz_overlay: 2^31 - 1 slices
    // never finished drawing).
    const Case cases[] = {{4, 2, 58},    {3, 1, 30},   {-1, 2, 0},  {4, -3, 0},
                          {0, 2, 0},     {4, 0, 0},    {2, 130, 1570},
                          {INT_MAX, 1, 2054}, {1, INT_MAX, 2054}, {257, 1, 2054}};
    // Each sphere lives for one Draw, so the count in every round belongs to that round's sphere
    // alone.
    for (const Case& c : cases) {
        overlay.AddSphere({1, 2, 3}, 5, c.slices, c.stacks, 0, 255, 0, 255, kOnce, false);
        const auto primitives = Capture();
        EXPECT_EQ(primitives.size(), c.triangles) << c.slices << " x " << c.stacks;
        for (const auto& v : hxtest::FeedbackVertices(primitives)) {
            EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
            // Subtracting the center (1, 2, 3) leaves the distance from it, which may pass the
            // radius 5 only by float rounding.
            EXPECT_LE(std::hypot(v.x - 1, v.y - 2, v.z - 3), 5.0f + 1e-4f);
        }
    }
}

TEST_F(OverlayDrawing, SphereStartsAtThePolesOfTheFirstSlice) {
    overlay.AddSphere({1, 2, 3}, 5, 4, 2, 0, 255, 0, 255, kOnce, false);
    const auto primitives = Capture();
    ASSERT_FALSE(primitives.empty());
    // j = 0: psi = pi, so the first two vertices sit at the bottom pole and
    // the next two at the top.
    std::vector<float> zs;
    for (const auto& v : primitives[0].vertices) zs.push_back(v.z);
    // The center's z of 3 and the radius 5 put the poles at -2 and 8. Two of the triangle's three
    // corners share a pole, so a multiset is needed: a plain set would count the shared one once
    // and give 2 instead of 3.
    std::multiset<float> poles(zs.begin(), zs.end());
    EXPECT_EQ(poles.count(-2.0f) + poles.count(8.0f), 3u);
    for (const auto& v : primitives[0].vertices) {
        // Both poles lie on the vertical line through the center. The sine of a float pi is not
        // exactly 0, so x and y get a small tolerance.
        EXPECT_NEAR(v.x, 1, 1e-5);
        EXPECT_NEAR(v.y, 2, 1e-5);
    }
}

TEST_F(OverlayDrawing, SphereWithoutVerticesStillLeavesFill) {
    // Point mode is neither of the modes the overlay uses, so finding GL_FILL afterwards proves
    // that Draw set it even though the sphere has no vertices.
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    overlay.AddSphere(kZero, 1, -4, 2, 0, 255, 0, 255, kOnce, true);
    EXPECT_TRUE(Capture().empty());
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], GL_FILL);
}

TEST_F(OverlayDrawing, MeshDrawsWholeTriplesOriented) {
    const Vector3 points[7] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0},
                               {0, 2, 0}, {0, 0, 2}, {9, 9, 9}};
    // Seven points make two whole triples, and the seventh, (9, 9, 9), must not show. Points are
    // turned first and moved second: (0, 1, 0) turns to (-1, 0, 0) and lands on (4, 0, 0).
    overlay.AddMesh({5, 0, 0}, {0, 90, 0}, points, 7, 255, 255, 0, 255, kOnce);
    const auto primitives = Capture();
    ASSERT_EQ(primitives.size(), 2u);
    // Yaw 90: local x onto world y, local y onto world -x.
    ExpectVertices(hxtest::FeedbackVertices(primitives),
                   {{5, 1, 0}, {4, 0, 0}, {5, 0, 1}, {5, 2, 0}, {3, 0, 0}, {5, 0, 2}});

    // Covers a count one short of a triple, an empty mesh and a negative count. None of them may
    // emit anything.
    const int tooFew[] = {2, 0, -3};
    for (int count : tooFew) {
        overlay.AddMesh(kZero, kZero, points, count, 255, 255, 0, 255, kOnce);
        EXPECT_TRUE(Capture().empty()) << count;
    }
    // The count alone would allow two triangles, so this checks the null pointer by itself.
    overlay.AddMesh(kZero, kZero, nullptr, 6, 255, 255, 0, 255, kOnce);
    EXPECT_TRUE(Capture().empty());
}

TEST_F(OverlayDrawing, MeshIsReadAgainAtEveryDraw) {
    Vector3 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The ten-second life keeps the item queued over both captures, so the second one shows the
    // changed array without a new add.
    overlay.AddMesh(kZero, kZero, points, 3, 255, 255, 0, 255, 10.0f);
    ExpectVertices(hxtest::FeedbackVertices(Capture()), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    points[2] = {0, 4, 0};
    ExpectVertices(hxtest::FeedbackVertices(Capture()), {{0, 0, 0}, {1, 0, 0}, {0, 4, 0}});
    // The queued item still refers to the local array, which ends with this function while the
    // overlay lives on in the fixture. Clearing drops the item first.
    overlay.Clear();
}

TEST_F(OverlayDrawing, TriangleAndLineKeepTheirPointOrder) {
    // The nine coordinates differ in size and some are negative, so swapped points, swapped axes
    // or a lost sign would all show.
    overlay.AddTriangle({1, 2, 3}, {4, 5, 6}, {-7, 8, -9}, 10, 20, 30, 40, kOnce);
    ExpectVertices(hxtest::FeedbackVertices(Capture()), {{1, 2, 3}, {4, 5, 6}, {-7, 8, -9}});
    overlay.AddLine({-3, -2, -1}, {3, 2, 1}, 10, 20, 30, 40, kOnce);
    const auto primitives = Capture();
    ASSERT_EQ(primitives.size(), 1u);
    EXPECT_EQ(primitives[0].type, FeedbackPrimitive::kLine);
    ExpectVertices(primitives[0].vertices, {{-3, -2, -1}, {3, 2, 1}});
}

TEST_F(OverlayDrawing, ArrowOutline) {
    // With width 2 the shaft reaches 1 to each side of the line and the head reaches 2. The head
    // is 2 long, so its base lies at x = 10 - 2 = 8.
    overlay.AddArrow(kZero, {10, 0, 0}, 2, {0, 0, 1}, 255, 255, 255, 255, kOnce);
    const auto primitives = Capture();
    ASSERT_EQ(primitives.size(), 7u);
    for (const auto& p : primitives) EXPECT_EQ(p.type, FeedbackPrimitive::kLine);
    // Shaft corner, head base, head corner, tip, and back around.
    const Vector3 a{0, 1, 0}, p1{8, 1, 0}, p2{8, 2, 0}, tip{10, 0, 0}, p4{8, -2, 0}, p5{8, -1, 0},
        f{0, -1, 0};
    // Each edge reports both its ends, so every corner appears twice, as the end of one edge and
    // the start of the next. Seven edges give 14 vertices, and the last returns to the first
    // corner.
    ExpectVertices(hxtest::FeedbackVertices(primitives),
                   {a, p1, p1, p2, p2, tip, tip, p4, p4, p5, p5, f, f, a});
}

TEST_F(OverlayDrawing, ArrowWithNormalAlongItCollapsesOntoItsLine) {
    // The arrow runs along z and so does the normal, which leaves no sideways direction to widen
    // it. All seven edges must still come out, squeezed onto x = 1, y = 1, with z between 1 and 7.
    // A NaN would fail these comparisons too.
    overlay.AddArrow({1, 1, 1}, {1, 1, 7}, 2, {0, 0, 3}, 255, 255, 255, 255, kOnce);
    const auto vertices = hxtest::FeedbackVertices(Capture());
    ASSERT_EQ(vertices.size(), 14u);
    for (const auto& v : vertices) {
        EXPECT_NEAR(v.x, 1, 1e-5);
        EXPECT_NEAR(v.y, 1, 1e-5);
        EXPECT_GE(v.z, 1 - 1e-5);
        EXPECT_LE(v.z, 7 + 1e-5);
    }
}

TEST_F(OverlayDrawing, TwoPointItemShowsNothing) {
    const float v0 = 1, v1 = 2;
    overlay.AddTwoPointItem({0, 0, 0}, {5, 5, 5}, v0, v1, 255, 255, 255, 255, kOnce, true);
    // Set after the add and just before the Draw, so the width of 2.5 read below can only come
    // from drawing.
    glLineWidth(1.0f);
    EXPECT_TRUE(Capture().empty());
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.5f);
}

TEST_F(OverlayDrawing, ColorsScaleBy255AndOnlyBoxAndSphereUseAlpha) {
    struct Case {
        const char* kind;
        bool usesAlpha;
    };
    const Case cases[] = {{"box", true}, {"sphere", true}, {"line", false},
                          {"triangle", false}, {"mesh", false}, {"arrow", false}};
    const Vector3 mesh[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        // A std::string makes the comparisons below look at the text; comparing the char pointers
        // would not.
        const std::string kind = c.kind;
        // The four values differ, so mixed-up channels show. Alpha 51 is 51 / 255 = 0.2, far from
        // the 1.0 expected of the kinds that ignore it.
        const unsigned r = 128, g = 64, b = 255, a = 51;
        if (kind == "box") overlay.AddBox(kZero, {-1, -1, -1}, {1, 1, 1}, kZero, r, g, b, a, kOnce, false);
        if (kind == "sphere") overlay.AddSphere(kZero, 2, 4, 2, r, g, b, a, kOnce, false);
        if (kind == "line") overlay.AddLine(kZero, {1, 1, 1}, r, g, b, a, kOnce);
        if (kind == "triangle") overlay.AddTriangle(kZero, {1, 0, 0}, {0, 1, 0}, r, g, b, a, kOnce);
        if (kind == "mesh") overlay.AddMesh(kZero, kZero, mesh, 3, r, g, b, a, kOnce);
        if (kind == "arrow") overlay.AddArrow(kZero, {4, 0, 0}, 1, {0, 0, 1}, r, g, b, a, kOnce);
        const auto vertices = hxtest::FeedbackVertices(Capture());
        ASSERT_FALSE(vertices.empty()) << kind;
        for (const auto& v : vertices) {
            // The tolerance is tighter than one color step, 1 / 255 or about 0.004. It also tells
            // 128 / 255 = 0.502 from 128 / 256 = 0.5.
            EXPECT_NEAR(v.r, 128 / 255.0, 1e-3) << kind;
            EXPECT_NEAR(v.g, 64 / 255.0, 1e-3) << kind;
            EXPECT_NEAR(v.b, 1.0, 1e-3) << kind;
            EXPECT_NEAR(v.a, c.usesAlpha ? 51 / 255.0 : 1.0, 1e-3) << kind;
        }
    }
}

TEST_F(OverlayDrawing, StateLeftBehind) {
    // Whatever the caller had, the overlay's state afterwards is its own.
    glDisable(GL_TEXTURE_2D);
    // These starting values differ from the ones expected at the end, so a state that Draw never
    // touched would fail.
    glLineWidth(1.0f);
    glBlendFunc(GL_ONE, GL_ZERO);
    // Added first, so drawn last. Its white sets it apart from the line, whose red of 10 would
    // leave about 0.04 in color[0].
    overlay.AddArrow(kZero, {4, 0, 0}, 1, {0, 0, 1}, 255, 255, 255, 255, kOnce);
    overlay.AddBox(kZero, {-1, -1, -1}, {1, 1, 1}, kZero, 255, 0, 0, 255, kOnce, true);
    overlay.AddLine(kZero, {1, 1, 1}, 10, 20, 30, 40, kOnce);  // newest: drawn first
    Capture();
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.5f);
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], GL_FILL);
    // Texturing was off before the Draw, so the overlay switches it on after its items and does
    // not put the caller's setting back.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending is the caller's to switch";
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE);
    // The last item drawn (the oldest, the arrow) leaves its color.
    GLfloat color[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[3], 1.0f);
}

TEST_F(OverlayDrawing, EmptyDrawStillSetsTheBlendFunction) {
    // Both settings are the opposite of what a Draw with items leaves. The blend function must
    // change and texturing must not, which shows that the first is set per Draw and the second per
    // item.
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_TEXTURE_2D);
    overlay.Draw();
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "no item, no texture switch";
}

}  // namespace
