/*
 * Builds projection and view matrices on the CPU, loads them into OpenGL's fixed-function stacks
 * and draws the ground grid and listener marker in world coordinates. SetCamera has to run before
 * DrawWorld in a frame, because DrawWorld sets no matrix and draws through whatever is loaded.
 * Both flatten the listener's forward direction onto the ground in the same way, so the marker and
 * the view agree on where it faces.
 */
#include "Camera.h"

#include <GL/gl.h>

#include <cmath>

namespace hxhost {
namespace {

// Column-major 4x4, as glLoadMatrixf takes it.
struct Mat4 {
    // Starts as the identity: Ortho writes only the entries that differ from it and relies on the
    // rest.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Vectors of length 1e-6 or less give the fallback, so nothing divides by zero.
Vec3 Normalised(Vec3 v, Vec3 fallback) {
    float l = std::sqrt(Dot(v, v));
    return l > 1e-6f ? Vec3{v.x / l, v.y / l, v.z / l} : fallback;
}

// The rows are right, up and backward, since OpenGL's eye looks down -Z. Looking down with up
// (0,1,0), f is (0,0,-1), s becomes (1,0,0) and u (0,1,0).
Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    Vec3 f = Normalised(Sub(target, eye), {0, 1, 0});
    Vec3 s = Normalised(Cross(f, up), {1, 0, 0});
    Vec3 u = Cross(s, f);
    Mat4 r;
    float* m = r.m;
    m[0] = s.x, m[4] = s.y, m[8] = s.z, m[12] = -Dot(s, eye);
    m[1] = u.x, m[5] = u.y, m[9] = u.z, m[13] = -Dot(u, eye);
    m[2] = -f.x, m[6] = -f.y, m[10] = -f.z, m[14] = Dot(f, eye);
    m[3] = 0, m[7] = 0, m[11] = 0, m[15] = 1;
    return r;
}

Mat4 Ortho(float halfWidth, float halfHeight, float nearZ, float farZ) {
    Mat4 r;
    r.m[0] = 1 / halfWidth;
    r.m[5] = 1 / halfHeight;
    r.m[10] = -2 / (farZ - nearZ);
    r.m[14] = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

Mat4 Perspective(float fovDegrees, float aspect, float nearZ, float farZ) {
    Mat4 r;
    // Degrees times pi over 360 is half the angle in radians, so a 90 degree view gives f = 1.
    float f = 1.0f / std::tan(fovDegrees * 3.14159265f / 360.0f);
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (farZ + nearZ) / (nearZ - farZ);
    r.m[11] = -1;
    r.m[14] = 2 * farZ * nearZ / (nearZ - farZ);
    // Clears the identity's 1, so that clip w is the distance in front of the eye alone.
    r.m[15] = 0;
    return r;
}

}  // namespace

void SetCamera(const Scene& scene, Vec3 listener, Vec3 forward) {
    const Camera& c = scene.camera;
    const float aspect = static_cast<float>(scene.width) / static_cast<float>(scene.height);
    Vec3 flat = Normalised({forward.x, forward.y, 0}, {0, 1, 0});
    Mat4 projection, view;
    if (c.view == CameraView::Perspective) {
        Vec3 eye{listener.x - flat.x * c.back, listener.y - flat.y * c.back, listener.z + c.height};
        Vec3 target{listener.x + flat.x * c.back * 0.5f, listener.y + flat.y * c.back * 0.5f, listener.z};
        projection = Perspective(c.fov, aspect, 4.0f, 65536.0f);
        view = LookAt(eye, target, {0, 0, 1});
    } else {
        Vec3 centre = c.followListener ? listener : c.centre;
        projection = Ortho(c.size * 0.5f * aspect, c.size * 0.5f, 1.0f, 131072.0f);
        // The up vector is the flat forward, because world Z would be parallel to this view. The
        // eye's height is half the far distance.
        view = LookAt({centre.x, centre.y, centre.z + 65536.0f}, centre, flat);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.m);
}

void DrawWorld(const Scene& scene, Vec3 listener, Vec3 forward) {
    // Without a depth test the drawing order decides, so the arrowhead covers the grid.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1.0f);
    const float step = 64.0f, extent = 4096.0f;
    // Snapping to whole steps keeps the lines still in the world while the listener moves: x = 100
    // centres the grid on 128.
    const float cx = std::round(listener.x / step) * step, cy = std::round(listener.y / step) * step;
    glBegin(GL_LINES);
    for (float d = -extent; d <= extent; d += step) {
        // Every eighth line, at multiples of 512, is brighter.
        const bool major = std::fmod(std::fabs(cx + d), step * 8) < 0.5f;
        glColor3f(major ? 0.22f : 0.13f, major ? 0.24f : 0.14f, major ? 0.30f : 0.18f);
        glVertex3f(cx + d, cy - extent, 0);
        glVertex3f(cx + d, cy + extent, 0);
    }
    for (float d = -extent; d <= extent; d += step) {
        const bool major = std::fmod(std::fabs(cy + d), step * 8) < 0.5f;
        glColor3f(major ? 0.22f : 0.13f, major ? 0.24f : 0.14f, major ? 0.30f : 0.18f);
        glVertex3f(cx - extent, cy + d, 0);
        glVertex3f(cx + extent, cy + d, 0);
    }
    glEnd();
    // The listener: an arrowhead pointing where it faces.
    Vec3 f = Normalised({forward.x, forward.y, 0}, {0, 1, 0});
    Vec3 side{f.y, -f.x, 0};  // the listener's right
    // Scaling with the top view's size keeps the marker the same size in the picture at any zoom.
    const float s = scene.camera.view == CameraView::Top ? scene.camera.size / 40.0f : 24.0f;
    glColor3f(0.3f, 1.0f, 0.45f);
    glBegin(GL_TRIANGLES);
    glVertex3f(listener.x + f.x * s, listener.y + f.y * s, listener.z);
    glVertex3f(listener.x - f.x * s * 0.6f + side.x * s * 0.6f, listener.y - f.y * s * 0.6f + side.y * s * 0.6f,
               listener.z);
    glVertex3f(listener.x - f.x * s * 0.6f - side.x * s * 0.6f, listener.y - f.y * s * 0.6f - side.y * s * 0.6f,
               listener.z);
    glEnd();
}

}  // namespace hxhost
