#include "overlay/OverlayItemList.h"

namespace hx {

void OverlayItemList::Clear() noexcept {
    while (OverlayItem* item = head_) {
        head_ = item->next;
        ReleaseOverlayItem(item);
    }
}

}  // namespace hx
