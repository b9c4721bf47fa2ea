#include "overlay/OverlayItem.h"

namespace hx {

void ReleaseOverlayItem(OverlayItem* item) noexcept {
    if (!item) return;
    // Items are only made by CreateOverlayItem, so the kind is always a known one.
    VisitOverlayItem(*item, [](const auto& concrete) { delete &concrete; });
}

}  // namespace hx
