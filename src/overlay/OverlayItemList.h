// Singly linked list of overlay items, newest first. The list owns its items
// and releases them when they are removed or when the list goes away.
#pragma once

#include "overlay/OverlayItem.h"

namespace hx {

class OverlayItemList {
public:
    constexpr OverlayItemList() noexcept = default;
    ~OverlayItemList() { Clear(); }
    OverlayItemList(const OverlayItemList&) = delete;
    OverlayItemList& operator=(const OverlayItemList&) = delete;

    bool Empty() const noexcept { return m_head == nullptr; }

    // Takes ownership; the item becomes the newest.
    void PushFront(OverlayItem* item) noexcept {
        item->next = m_head;
        m_head = item;
    }

    // Releases every item, newest first.
    void Clear() noexcept;

    // Visits the items newest first, changing nothing.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (const OverlayItem* item = m_head; item; item = item->next) visit(*item);
    }

    // Visits the items newest first; each one for which visit returns true is
    // unlinked (the previous kept item, or the head, takes its successor) and
    // released before the walk goes on.
    template <class Visit>
    void VisitAndRemove(Visit&& visit) {
        OverlayItem* kept = nullptr;
        OverlayItem* item = m_head;
        while (item) {
            OverlayItem* next = item->next;
            if (visit(*item)) {
                (kept ? kept->next : m_head) = next;
                ReleaseOverlayItem(item);
            } else {
                kept = item;
            }
            item = next;
        }
    }

private:
    OverlayItem* m_head = nullptr;
};

}  // namespace hx
