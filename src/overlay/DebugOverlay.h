// Timed debug shapes, one instance per process ("DebugOverlayV001"). Adding
// only records an item and its expiry; Draw emits every live item in the
// caller's GL context and drops the ones whose time is up.
#pragma once

#include "IDebugOverlay.h"
#include "overlay/OverlayItemList.h"

namespace hx {

// Items given this many seconds or fewer are drawn once, at the next Draw.
inline constexpr float kOverlayDrawOnceDuration = 0.1f;

class CDebugOverlay final : public IDebugOverlay {
public:
    void SetAddingDisabled(bool disabled) override;
    void AddBox(const Vector3& origin, const Vector3& mins, const Vector3& maxs,
                const Vector3& angles, unsigned int r, unsigned int g, unsigned int b,
                unsigned int a, float duration, bool wireframe) override;
    void AddSphere(const Vector3& centre, float radius, int slices, int stacks, unsigned int r,
                   unsigned int g, unsigned int b, unsigned int a, float duration,
                   bool wireframe) override;
    void AddTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2, unsigned int r,
                     unsigned int g, unsigned int b, unsigned int a, float duration) override;
    void AddMesh(const Vector3& origin, const Vector3& angles, const Vector3* vertices,
                 int vertexCount, unsigned int r, unsigned int g, unsigned int b, unsigned int a,
                 float duration) override;
    void AddLine(const Vector3& start, const Vector3& end, unsigned int r, unsigned int g,
                 unsigned int b, unsigned int a, float duration) override;
    void AddTwoPointItem(const Vector3& p0, const Vector3& p1, const float& v0, const float& v1,
                         unsigned int r, unsigned int g, unsigned int b, unsigned int a,
                         float duration, bool flag) override;
    void AddArrow(const Vector3& start, const Vector3& end, float width, Vector3 normal,
                  unsigned int r, unsigned int g, unsigned int b, unsigned int a,
                  float duration) override;
    void Init() override;
    void Clear() override;
    void Draw() override;

    // The queued items, newest first (for inspection; the game has the slots only).
    const OverlayItemList& Items() const { return m_items; }

private:
    // A new item of the kind, timed and queued as the newest, or null when
    // the overlay takes no items now.
    template <class Item>
    Item* Queue(float duration);

    OverlayItemList m_items;
    bool m_ready = false;
    bool m_addingDisabled = false;
};

}  // namespace hx
