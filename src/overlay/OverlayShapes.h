// The vertices of every item kind, in the order and precision they are drawn,
// handed to a backend as immediate-mode calls. The GL backend draws them; any
// other backend (a recorder, say) sees exactly the same sequence.
//
// A backend provides:
//   Begin(OverlayBatch), End(), Vertex(x, y, z),
//   Color(r, g, b), Color(r, g, b, a)   components 0 to 1,
//   LineWidth(width), PolygonLines(), PolygonFill()   for front and back faces.
#pragma once

#include <algorithm>

#include <cmath>
#include <type_traits>

#include "overlay/OverlayItem.h"
#include "overlay/OverlayOrientation.h"

namespace hx {

inline constexpr float kOverlayLineWidth = 2.5f;
inline constexpr float kOverlayColorScale = 255.0f;
inline constexpr double kOverlayPi = 3.141592653589793;
inline constexpr double kOverlayTwoPi = 6.283185307179586;
inline constexpr float kOverlayDirectionEpsilon = 1.1920929e-7f;

enum class OverlayBatch { kTriangles, kTriangleStrip, kLines };

namespace shapes {

template <class Backend>
void Vertex(Backend& out, const Vector3& p) {
    out.Vertex(p.x, p.y, p.z);
}

template <class Backend>
void ColorRgba(Backend& out, const OverlayColor& c) {
    out.Color(static_cast<float>(c.r) / kOverlayColorScale, static_cast<float>(c.g) / kOverlayColorScale,
               static_cast<float>(c.b) / kOverlayColorScale, static_cast<float>(c.a) / kOverlayColorScale);
}

// Lines, triangles, meshes and arrows ignore the alpha they were given.
template <class Backend>
void ColorRgb(Backend& out, const OverlayColor& c) {
    out.Color(static_cast<float>(c.r) / kOverlayColorScale, static_cast<float>(c.g) / kOverlayColorScale,
               static_cast<float>(c.b) / kOverlayColorScale);
}

inline Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 Scale(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Faces at the smallest x, largest x, smallest y, largest y, smallest z and
// largest z, as corner numbers (bit 0 picks maxs.x, bit 1 maxs.y, bit 2 maxs.z).
inline constexpr int kBoxFaces[6][4] = {{0, 4, 6, 2}, {5, 1, 3, 7}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};

template <class Backend>
void Box(Backend& out, const OverlayBox& box) {
    const OverlayAxes axes = OrientationAxes(box.angles);
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        const Vector3 local{(i & 1) ? box.maxs.x : box.mins.x, (i & 2) ? box.maxs.y : box.mins.y,
                            (i & 4) ? box.maxs.z : box.mins.z};
        corners[i] = OrientPoint(axes, box.origin, local);
    }
    if (box.wireframe) out.PolygonLines();
    out.Begin(OverlayBatch::kTriangles);
    ColorRgba(out, box.color);
    // A face (f0, f1, f2, f3) is the triangles (f0, f2, f1) and (f0, f3, f2).
    for (const auto& f : kBoxFaces) {
        Vertex(out, corners[f[0]]);
        Vertex(out, corners[f[2]]);
        Vertex(out, corners[f[1]]);
        Vertex(out, corners[f[0]]);
        Vertex(out, corners[f[3]]);
        Vertex(out, corners[f[2]]);
    }
    out.End();
    out.PolygonFill();
}

// One product of the sphere's formula: formed in double, rounded to float
// (the centre is added afterwards, in float).
inline float SphereOffset(float radius, double a, double b) {
    return static_cast<float>(static_cast<double>(radius) * a * b);
}

// The per-stack terms of the sphere: they repeat for every slice, so a
// sphere of up to kOverlaySphereTableStacks stacks computes them once.
struct SphereStackTerms {
    double sinPsi, sinPhi;
    float zPsi, zPhi;  // radius times cos psi and cos phi, rounded to float
};
inline constexpr int kOverlaySphereTableStacks = 128;
// Slices and stacks a sphere is drawn with at most.
inline constexpr int kOverlayMaxSphereDivisions = 256;

inline SphereStackTerms SphereStack(float radius, float b, int j) {
    const float phi = static_cast<float>(j) * b;
    const double psi = kOverlayPi - phi;
    return {std::sin(psi), std::sin(double{phi}), static_cast<float>(static_cast<double>(radius) * std::cos(psi)),
            static_cast<float>(static_cast<double>(radius) * std::cos(double{phi}))};
}

template <class Backend>
void Sphere(Backend& out, const OverlaySphere& sphere) {
    if (sphere.wireframe) out.PolygonLines();
    out.Begin(OverlayBatch::kTriangleStrip);
    ColorRgba(out, sphere.color);
    // A count of 0 would make the steps infinite and every vertex NaN, so such
    // a sphere is skipped like one with a negative count.
    if (sphere.slices > 0 && sphere.stacks > 0) {
        // A game may pass any count: beyond kOverlayMaxSphereDivisions a sphere
        // looks no rounder, and 2^31 - 1 slices never ended (the loop counter
        // could not pass it) and froze the frame.
        const int slices = std::min(sphere.slices, kOverlayMaxSphereDivisions);
        const int stacks = std::min(sphere.stacks, kOverlayMaxSphereDivisions);
        const float a = static_cast<float>(kOverlayTwoPi / slices);
        const float b = static_cast<float>(kOverlayPi / stacks);
        const Vector3& c = sphere.centre;
        const float r = sphere.radius;
        SphereStackTerms table[kOverlaySphereTableStacks + 1];
        const bool tabled = stacks <= kOverlaySphereTableStacks;
        if (tabled)
            for (int j = 0; j <= stacks; ++j) table[j] = SphereStack(r, b, j);
        double cos1 = 1.0, sin1 = 0.0;  // of theta = 0, which starts the first slice
        for (int i = 0; i <= slices; ++i) {
            // theta0 = i·a is the previous slice's theta1, the same float.
            const double cos0 = cos1, sin0 = sin1;
            const float theta1 = static_cast<float>(i + 1) * a;
            cos1 = std::cos(double{theta1});
            sin1 = std::sin(double{theta1});
            for (int j = 0; j <= stacks; ++j) {
                const SphereStackTerms t = tabled ? table[j] : SphereStack(r, b, j);
                out.Vertex(c.x + SphereOffset(r, cos0, t.sinPsi), c.y + SphereOffset(r, sin0, t.sinPsi),
                           c.z + t.zPsi);
                out.Vertex(c.x + SphereOffset(r, cos1, t.sinPsi), c.y + SphereOffset(r, sin1, t.sinPsi),
                           c.z + t.zPsi);
                out.Vertex(c.x + SphereOffset(r, cos0, t.sinPsi), c.y + SphereOffset(r, sin0, t.sinPsi),
                           c.z + t.zPhi);
                out.Vertex(c.x + SphereOffset(r, cos1, t.sinPhi), c.y + SphereOffset(r, sin1, t.sinPhi),
                           c.z + t.zPhi);
            }
        }
    }
    out.End();
    out.PolygonFill();
}

template <class Backend>
void Line(Backend& out, const OverlayLine& line) {
    out.LineWidth(kOverlayLineWidth);
    ColorRgb(out, line.color);
    out.Begin(OverlayBatch::kLines);
    Vertex(out, line.start);
    Vertex(out, line.end);
    out.End();
}

// The polygon mode is the caller's: filled unless it left it otherwise.
template <class Backend>
void Triangle(Backend& out, const OverlayTriangle& triangle) {
    out.Begin(OverlayBatch::kTriangles);
    ColorRgb(out, triangle.color);
    for (const Vector3& p : triangle.points) Vertex(out, p);
    out.End();
}

template <class Backend>
void Mesh(Backend& out, const OverlayMesh& mesh) {
    out.Begin(OverlayBatch::kTriangles);
    ColorRgb(out, mesh.color);
    // Only whole triples are drawn; a null array draws nothing rather than crash.
    const int whole = mesh.vertices ? mesh.vertexCount / 3 * 3 : 0;
    if (whole > 0) {
        const OverlayAxes axes = OrientationAxes(mesh.angles);
        for (int k = 0; k < whole; ++k) Vertex(out, OrientPoint(axes, mesh.origin, mesh.vertices[k]));
    }
    out.End();
}

// Its fields are kept but not read: an empty batch, nothing shows.
template <class Backend>
void TwoPoint(Backend& out, const OverlayTwoPoint&) {
    out.LineWidth(kOverlayLineWidth);
    out.Begin(OverlayBatch::kLines);
    out.End();
}

// A flat outline from start to tip: a shaft `width` wide up to the base of a
// head that is twice as wide and `width` long. A normal along the direction
// gives no side vector, and the outline collapses onto the centre line.
template <class Backend>
void Arrow(Backend& out, const OverlayArrow& arrow) {
    const Vector3& s = arrow.start;
    const Vector3& e = arrow.end;
    const Vector3 d = Sub(e, s);
    const float len = static_cast<float>(std::sqrt(static_cast<double>(d.x * d.x + d.y * d.y + d.z * d.z)));
    const Vector3 dir = Scale(d, 1.0f / (len + kOverlayDirectionEpsilon));
    const Vector3 side = Cross(dir, arrow.normal);
    const float h = arrow.width * 0.5f;
    const Vector3 shaftLeft = Sub(s, Scale(side, h));
    const Vector3 shaftRight = Add(s, Scale(side, h));
    const Vector3 base = Sub(e, Scale(dir, arrow.width));
    const Vector3 outline[8] = {shaftLeft,
                                Sub(base, Scale(side, h)),
                                Sub(base, Scale(side, arrow.width)),
                                e,
                                Add(base, Scale(side, arrow.width)),
                                Add(base, Scale(side, h)),
                                shaftRight,
                                shaftLeft};
    out.LineWidth(kOverlayLineWidth);
    out.Begin(OverlayBatch::kLines);
    ColorRgb(out, arrow.color);
    for (int k = 0; k < 7; ++k) {
        Vertex(out, outline[k]);
        Vertex(out, outline[k + 1]);
    }
    out.End();
}

}  // namespace shapes

// Emits the item by its kind; an unknown kind emits nothing.
template <class Backend>
void EmitOverlayShape(Backend& out, const OverlayItem& item) {
    VisitOverlayItem(item, [&out](const auto& concrete) {
        using Kind = std::decay_t<decltype(concrete)>;
        if constexpr (std::is_same_v<Kind, OverlayBox>) shapes::Box(out, concrete);
        else if constexpr (std::is_same_v<Kind, OverlaySphere>) shapes::Sphere(out, concrete);
        else if constexpr (std::is_same_v<Kind, OverlayLine>) shapes::Line(out, concrete);
        else if constexpr (std::is_same_v<Kind, OverlayTriangle>) shapes::Triangle(out, concrete);
        else if constexpr (std::is_same_v<Kind, OverlayMesh>) shapes::Mesh(out, concrete);
        else if constexpr (std::is_same_v<Kind, OverlayTwoPoint>) shapes::TwoPoint(out, concrete);
        else shapes::Arrow(out, concrete);
    });
}

}  // namespace hx
