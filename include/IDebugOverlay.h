// Timed debug shapes drawn with immediate-mode OpenGL in the caller's context
// ("DebugOverlayV001"). The declaration order is the slot order (ABI).
// Colours are 0..255; durations are seconds (0.1 or less: drawn once).
#pragma once

#include "HxConfig.h"

// Declares the pure virtual table through which a caller submits coloured shapes with a duration
// and has them drawn by a separate Draw call. It holds no data, so any state the calls share
// belongs to the implementation. Separately built callers depend on the slot numbers and on the
// exact argument types.
#define DEBUGOVERLAY_INTERFACE_VERSION "DebugOverlayV001"

HX_NAMES_BEGIN
struct Vector3 {
    float x, y, z;
};
HX_NAMES_END

class IDebugOverlay {
public:
    // True: later Add calls are refused; queued shapes stay.
    virtual void SetAddingDisabled(bool disabled) = 0;  // 0
    // A box from mins to maxs about origin, turned by angles.
    virtual void AddBox(const HX_NAME(Vector3) & origin, const HX_NAME(Vector3) & mins,
                        const HX_NAME(Vector3) & maxs, const HX_NAME(Vector3) & angles,
                        unsigned int r, unsigned int g, unsigned int b, unsigned int a,
                        float duration, bool wireframe) = 0;  // 1
    // A sphere about centre, drawn with slices around and stacks from pole to pole.
    virtual void AddSphere(const HX_NAME(Vector3) & centre, float radius, int slices, int stacks,
                           unsigned int r, unsigned int g, unsigned int b, unsigned int a,
                           float duration, bool wireframe) = 0;  // 2
    // One triangle (alpha ignored).
    virtual void AddTriangle(const HX_NAME(Vector3) & p0, const HX_NAME(Vector3) & p1,
                             const HX_NAME(Vector3) & p2, unsigned int r, unsigned int g,
                             unsigned int b, unsigned int a, float duration) = 0;  // 3
    // Triangles of vertices placed about origin, turned by angles (alpha ignored). The
    // vertex array is referenced, not copied: keep it valid while the item lives.
    virtual void AddMesh(const HX_NAME(Vector3) & origin, const HX_NAME(Vector3) & angles,
                         const HX_NAME(Vector3) * vertices, int vertexCount, unsigned int r,
                         unsigned int g, unsigned int b, unsigned int a, float duration) = 0;  // 4
    // A line from start to end (alpha ignored).
    virtual void AddLine(const HX_NAME(Vector3) & start, const HX_NAME(Vector3) & end,
                         unsigned int r, unsigned int g, unsigned int b, unsigned int a,
                         float duration) = 0;  // 5
    // Two points and two values (copied at the call); kept but draws nothing.
    virtual void AddTwoPointItem(const HX_NAME(Vector3) & p0, const HX_NAME(Vector3) & p1,
                                 const float& v0, const float& v1, unsigned int r,
                                 unsigned int g, unsigned int b, unsigned int a, float duration,
                                 bool flag) = 0;  // 6
    // A flat arrow outline from start to end, width wide, in the plane facing normal
    // (alpha ignored).
    virtual void AddArrow(const HX_NAME(Vector3) & start, const HX_NAME(Vector3) & end,
                          float width, HX_NAME(Vector3) normal, unsigned int r, unsigned int g,
                          unsigned int b, unsigned int a, float duration) = 0;  // 7
    // Once, with the GL context current: initialises GLEW and prints its result.
    virtual void Init() = 0;  // 8
    // Drops every shape without drawing it.
    virtual void Clear() = 0;  // 9
    // Draws the live shapes in the current context and projection, dropping expired ones.
    virtual void Draw() = 0;  // 10

protected:
    // Being non-virtual, it takes no slot, so SetAddingDisabled stays at 0.
    ~IDebugOverlay() = default;  // static instance, never deleted through the interface
};
