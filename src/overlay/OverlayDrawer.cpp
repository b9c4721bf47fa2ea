#include "overlay/OverlayDrawer.h"

#include <GL/gl.h>

#include <cmath>

#include "overlay/OverlayOrientation.h"

namespace hx {
namespace {

void Vertex(const Vector3& p) { glVertex3f(p.x, p.y, p.z); }

void ColourRgba(const OverlayColour& c) {
    glColor4f(static_cast<float>(c.r) / kOverlayColourScale, static_cast<float>(c.g) / kOverlayColourScale,
              static_cast<float>(c.b) / kOverlayColourScale, static_cast<float>(c.a) / kOverlayColourScale);
}

// Lines, triangles, meshes and arrows ignore the alpha they were given.
void ColourRgb(const OverlayColour& c) {
    glColor3f(static_cast<float>(c.r) / kOverlayColourScale, static_cast<float>(c.g) / kOverlayColourScale,
              static_cast<float>(c.b) / kOverlayColourScale);
}

Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Scale(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Faces at the smallest x, largest x, smallest y, largest y, smallest z and
// largest z, as corner numbers (bit 0 picks maxs.x, bit 1 maxs.y, bit 2 maxs.z).
constexpr int kBoxFaces[6][4] = {{0, 4, 6, 2}, {5, 1, 3, 7}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};

void DrawBox(const OverlayBox& box) {
    const OverlayAxes axes = OrientationAxes(box.angles);
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        const Vector3 local{(i & 1) ? box.maxs.x : box.mins.x, (i & 2) ? box.maxs.y : box.mins.y,
                            (i & 4) ? box.maxs.z : box.mins.z};
        corners[i] = OrientPoint(axes, box.origin, local);
    }
    if (box.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_TRIANGLES);
    ColourRgba(box.colour);
    for (const auto& f : kBoxFaces) {
        Vertex(corners[f[0]]);
        Vertex(corners[f[2]]);
        Vertex(corners[f[1]]);
        Vertex(corners[f[0]]);
        Vertex(corners[f[3]]);
        Vertex(corners[f[2]]);
    }
    glEnd();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// One product of the sphere's formula: formed in double, rounded to float,
// then added to the centre in float.
float SphereOffset(float radius, double a, double b) {
    return static_cast<float>(static_cast<double>(radius) * a * b);
}

void DrawSphere(const OverlaySphere& sphere) {
    if (sphere.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_TRIANGLE_STRIP);
    ColourRgba(sphere.colour);
    // A count of 0 would make the steps infinite and every vertex NaN, so such
    // a sphere is skipped like one with a negative count.
    if (sphere.slices > 0 && sphere.stacks > 0) {
        const float a = static_cast<float>(kOverlayTwoPi / sphere.slices);
        const float b = static_cast<float>(kOverlayPi / sphere.stacks);
        const Vector3& c = sphere.centre;
        const float r = sphere.radius;
        for (int i = 0; i <= sphere.slices; ++i) {
            const float theta0 = static_cast<float>(i) * a;
            const float theta1 = static_cast<float>(i + 1) * a;
            const double cos0 = std::cos(double{theta0}), sin0 = std::sin(double{theta0});
            const double cos1 = std::cos(double{theta1}), sin1 = std::sin(double{theta1});
            for (int j = 0; j <= sphere.stacks; ++j) {
                const float phi = static_cast<float>(j) * b;
                const double psi = kOverlayPi - phi;
                const double sinPsi = std::sin(psi), cosPsi = std::cos(psi);
                const double sinPhi = std::sin(double{phi}), cosPhi = std::cos(double{phi});
                const float zPsi = static_cast<float>(static_cast<double>(r) * cosPsi);
                const float zPhi = static_cast<float>(static_cast<double>(r) * cosPhi);
                glVertex3f(c.x + SphereOffset(r, cos0, sinPsi), c.y + SphereOffset(r, sin0, sinPsi),
                           c.z + zPsi);
                glVertex3f(c.x + SphereOffset(r, cos1, sinPsi), c.y + SphereOffset(r, sin1, sinPsi),
                           c.z + zPsi);
                glVertex3f(c.x + SphereOffset(r, cos0, sinPsi), c.y + SphereOffset(r, sin0, sinPsi),
                           c.z + zPhi);
                glVertex3f(c.x + SphereOffset(r, cos1, sinPhi), c.y + SphereOffset(r, sin1, sinPhi),
                           c.z + zPhi);
            }
        }
    }
    glEnd();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void DrawLine(const OverlayLine& line) {
    glLineWidth(kOverlayLineWidth);
    ColourRgb(line.colour);
    glBegin(GL_LINES);
    Vertex(line.start);
    Vertex(line.end);
    glEnd();
}

void DrawTriangle(const OverlayTriangle& triangle) {
    glBegin(GL_TRIANGLES);
    ColourRgb(triangle.colour);
    for (const Vector3& p : triangle.points) Vertex(p);
    glEnd();
}

void DrawMesh(const OverlayMesh& mesh) {
    glBegin(GL_TRIANGLES);
    ColourRgb(mesh.colour);
    // Only whole triples are drawn; a null array draws nothing rather than crash.
    const int whole = mesh.vertices ? mesh.vertexCount / 3 * 3 : 0;
    if (whole > 0) {
        const OverlayAxes axes = OrientationAxes(mesh.angles);
        for (int k = 0; k < whole; ++k) Vertex(OrientPoint(axes, mesh.origin, mesh.vertices[k]));
    }
    glEnd();
}

// Its fields are kept but not read: an empty batch, nothing shows.
void DrawTwoPoint(const OverlayTwoPoint&) {
    glLineWidth(kOverlayLineWidth);
    glBegin(GL_LINES);
    glEnd();
}

// A flat outline from start to tip: a shaft `width` wide up to the base of a
// head that is twice as wide and `width` long.
void DrawArrow(const OverlayArrow& arrow) {
    const Vector3& s = arrow.start;
    const Vector3& e = arrow.end;
    const Vector3 d = Sub(e, s);
    const float len = static_cast<float>(std::sqrt(static_cast<double>(d.x * d.x + d.y * d.y + d.z * d.z)));
    const Vector3 dir = Scale(d, 1.0f / (len + kOverlayDirectionEpsilon));
    const Vector3 side = Cross(dir, arrow.normal);
    const float h = arrow.width * 0.5f;
    const Vector3 pA = Sub(s, Scale(side, h));
    const Vector3 pF = Add(s, Scale(side, h));
    const Vector3 base = Sub(e, Scale(dir, arrow.width));
    const Vector3 p1 = Sub(base, Scale(side, h));
    const Vector3 p2 = Sub(base, Scale(side, arrow.width));
    const Vector3 p4 = Add(base, Scale(side, arrow.width));
    const Vector3 p5 = Add(base, Scale(side, h));
    const Vector3 outline[8] = {pA, p1, p2, e, p4, p5, pF, pA};

    glLineWidth(kOverlayLineWidth);
    glBegin(GL_LINES);
    ColourRgb(arrow.colour);
    for (int k = 0; k < 7; ++k) {
        Vertex(outline[k]);
        Vertex(outline[k + 1]);
    }
    glEnd();
}

struct KindDrawer {
    void operator()(const OverlayBox& item) const { DrawBox(item); }
    void operator()(const OverlaySphere& item) const { DrawSphere(item); }
    void operator()(const OverlayLine& item) const { DrawLine(item); }
    void operator()(const OverlayTriangle& item) const { DrawTriangle(item); }
    void operator()(const OverlayMesh& item) const { DrawMesh(item); }
    void operator()(const OverlayTwoPoint& item) const { DrawTwoPoint(item); }
    void operator()(const OverlayArrow& item) const { DrawArrow(item); }
};

}  // namespace

void DrawOverlayItem(const OverlayItem& item) {
    glDisable(GL_TEXTURE_2D);
    VisitOverlayItem(item, KindDrawer{});
    glEnable(GL_TEXTURE_2D);
}

}  // namespace hx
