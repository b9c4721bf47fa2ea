// The overlay's items as plain data: what was asked for and until when. The
// drawer reads them; nothing else about a shape is kept between frames.
#pragma once

#include <cstdint>
#include <type_traits>

#include "IDebugOverlay.h"

namespace hx {

enum OverlayItemKind : std::int32_t {
    kOverlayBox = 0,
    kOverlaySphere = 1,
    kOverlayLine = 2,
    kOverlayTriangle = 3,
    kOverlayMesh = 4,
    kOverlayTwoPoint = 5,
    kOverlayArrow = 6,
};

// Components on a 0 to 255 scale, as the caller gave them.
struct OverlayColor {
    std::uint32_t r, g, b, a;
};

// Fields every item starts with.
struct OverlayItem {
    std::int32_t kind;
    float expiry;   // overlay clock seconds at which the item ends
    bool drawOnce;  // drawn at the first Draw after adding, then removed
    OverlayItem* next;  // older item
};

struct OverlayBox : OverlayItem {
    static constexpr std::int32_t kKind = kOverlayBox;
    Vector3 origin, mins, maxs;
    Vector3 angles;  // pitch, yaw, roll in degrees
    OverlayColor color;
    bool wireframe;
};

struct OverlaySphere : OverlayItem {
    static constexpr std::int32_t kKind = kOverlaySphere;
    Vector3 centre;
    float radius;
    std::int32_t slices, stacks;
    OverlayColor color;
    bool wireframe;
};

struct OverlayLine : OverlayItem {
    static constexpr std::int32_t kKind = kOverlayLine;
    Vector3 start, end;
    OverlayColor color;
};

struct OverlayTriangle : OverlayItem {
    static constexpr std::int32_t kKind = kOverlayTriangle;
    Vector3 points[3];
    OverlayColor color;
};

// Refers to the caller's vertices: they must outlive the item unchanged.
struct OverlayMesh : OverlayItem {
    static constexpr std::int32_t kKind = kOverlayMesh;
    Vector3 origin, angles;
    const Vector3* vertices;
    std::int32_t vertexCount;
    OverlayColor color;
};

// Recorded in full; drawn as an empty line batch (nothing shows).
struct OverlayTwoPoint : OverlayItem {
    static constexpr std::int32_t kKind = kOverlayTwoPoint;
    Vector3 points[2];
    float values[2];
    OverlayColor color;
    bool flag;
};

struct OverlayArrow : OverlayItem {
    static constexpr std::int32_t kKind = kOverlayArrow;
    Vector3 start, end;
    float width;
    Vector3 normal;
    OverlayColor color;
};

template <class Item>
Item* CreateOverlayItem() {
    static_assert(std::is_base_of_v<OverlayItem, Item>);
    Item* item = new Item{};
    item->kind = Item::kKind;
    return item;
}

// Calls visit with the item as its own kind. False for a kind outside the
// known ones, which visits nothing.
template <class Visit>
bool VisitOverlayItem(const OverlayItem& item, Visit&& visit) {
    switch (item.kind) {
        case kOverlayBox: visit(static_cast<const OverlayBox&>(item)); return true;
        case kOverlaySphere: visit(static_cast<const OverlaySphere&>(item)); return true;
        case kOverlayLine: visit(static_cast<const OverlayLine&>(item)); return true;
        case kOverlayTriangle: visit(static_cast<const OverlayTriangle&>(item)); return true;
        case kOverlayMesh: visit(static_cast<const OverlayMesh&>(item)); return true;
        case kOverlayTwoPoint: visit(static_cast<const OverlayTwoPoint&>(item)); return true;
        case kOverlayArrow: visit(static_cast<const OverlayArrow&>(item)); return true;
        default: return false;
    }
}

// Frees an item as the kind it was created as.
void ReleaseOverlayItem(OverlayItem* item) noexcept;

}  // namespace hx
