/*
 * Empties the list, moving the head on before each item is freed.
 */
#include "overlay/OverlayItemList.h"

namespace hx {

void OverlayItemList::Clear() noexcept {
    while (OverlayItem* item = m_head) {
        m_head = item->next;
        ReleaseOverlayItem(item);
    }
}

}  // namespace hx
