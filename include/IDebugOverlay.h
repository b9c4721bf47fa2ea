// Timed debug shapes drawn with immediate-mode OpenGL in the caller's context
// ("DebugOverlayV001"). The declaration order is the slot order (ABI).
#pragma once

// Declares the pure virtual table through which a caller submits coloured shapes with a duration
// and has them drawn by a separate Draw call. It holds no data, so any state the calls share
// belongs to the implementation. Separately built callers depend on the slot numbers and on the
// exact argument types.
#define DEBUGOVERLAY_INTERFACE_VERSION "DebugOverlayV001"

// Three floats, 12 bytes without padding, so vertex 2 of an AddMesh array starts at byte 24. An
// added field would break modules already built.
struct Vector3 {
    float x, y, z;
};

class IDebugOverlay {
public:
    virtual void SetAddingDisabled(bool disabled) = 0;  // 0
    virtual void AddBox(const Vector3& origin, const Vector3& mins, const Vector3& maxs,
                        const Vector3& angles, unsigned int r, unsigned int g, unsigned int b,
                        unsigned int a, float duration, bool wireframe) = 0;  // 1
    virtual void AddSphere(const Vector3& centre, float radius, int slices, int stacks,
                           unsigned int r, unsigned int g, unsigned int b, unsigned int a,
                           float duration, bool wireframe) = 0;  // 2
    virtual void AddTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2,
                             unsigned int r, unsigned int g, unsigned int b, unsigned int a,
                             float duration) = 0;  // 3
    // The vertex array is referenced, not copied: keep it valid while the item lives.
    virtual void AddMesh(const Vector3& origin, const Vector3& angles, const Vector3* vertices,
                         int vertexCount, unsigned int r, unsigned int g, unsigned int b,
                         unsigned int a, float duration) = 0;  // 4
    virtual void AddLine(const Vector3& start, const Vector3& end, unsigned int r,
                         unsigned int g, unsigned int b, unsigned int a, float duration) = 0;  // 5
    // v0 and v1 are references and so travel as addresses; taking them by value would keep the
    // slot but break existing callers.
    virtual void AddTwoPointItem(const Vector3& p0, const Vector3& p1, const float& v0,
                                 const float& v1, unsigned int r, unsigned int g,
                                 unsigned int b, unsigned int a, float duration,
                                 bool flag) = 0;  // 6
    // Unlike start and end, normal is passed by value, which is part of the binary signature.
    virtual void AddArrow(const Vector3& start, const Vector3& end, float width, Vector3 normal,
                          unsigned int r, unsigned int g, unsigned int b, unsigned int a,
                          float duration) = 0;  // 7
    virtual void Init() = 0;   // 8
    virtual void Clear() = 0;  // 9
    virtual void Draw() = 0;   // 10

protected:
    // Being non-virtual, it takes no slot, so SetAddingDisabled stays at 0.
    ~IDebugOverlay() = default;  // static instance, never deleted through the interface
};
