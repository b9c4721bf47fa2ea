// Storage for tree nodes and small values: equal-sized blocks carved from
// large heap slabs and recycled through a free list, so building and
// destroying a tree costs no heap call per node. When every block is back
// (the last tree of a load destroyed), the free list is dropped and blocks
// are carved again from the start of the slabs, so the next tree lies in
// memory in the order it is built. Under AddressSanitizer every block is
// its own heap block instead, so leaks and stale uses are still caught.
#pragma once

#include <cstddef>

#include "keyvalues/PoolPassthrough.h"

namespace hx {

class NodePool {
public:
    explicit NodePool(std::size_t blockSize, std::size_t blocksPerSlab = 1024);
    ~NodePool();
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    std::size_t BlockSize() const { return m_BlockSize; }
    // Null when the heap refuses a new slab.
    void* Take() {
#ifndef HX_NODE_POOL_PASSTHROUGH
        if (FreeBlock* block = m_Free) {
            m_Free = block->next;
            // Recycled blocks come back in no particular order: fetch the
            // next one's link while the caller fills this one.
            if (m_Free) __builtin_prefetch(m_Free, 1);
            ++m_Live;
            return block;
        }
        if (m_Cursor != m_CursorEnd) {
            void* block = m_Cursor;
            m_Cursor += m_BlockSize;
            ++m_Live;
            return block;
        }
#endif
        return TakeFromNewSlab();
    }
    void Give(void* block) {
#ifndef HX_NODE_POOL_PASSTHROUGH
        if (!block) return;
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = m_Free;
        m_Free = freed;
        if (--m_Live == 0) Reset();
#else
        GiveToHeap(block);
#endif
    }
    // Bytes of every slab.
    std::size_t SlabBytes() const { return m_SlabBytes; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Slab {
        Slab* next;
    };
    // Moves the carving cursor to slab's blocks.
    void CarveFrom(Slab* slab);
    // The next slab carved from (or a new one): the slow path of Take.
    void* TakeFromNewSlab();
    // Every block is back: carve again from the first slab.
    void Reset();
    void GiveToHeap(void* block);

    std::size_t m_BlockSize;
    [[maybe_unused]] std::size_t m_BlocksPerSlab;  // unused when blocks come from the heap
    FreeBlock* m_Free = nullptr;
    Slab* m_Slabs = nullptr;    // in the order they were made
    Slab* m_Carving = nullptr;  // the slab the cursor is in
    char* m_Cursor = nullptr;   // next block never handed out since the last reset
    char* m_CursorEnd = nullptr;
    std::size_t m_Live = 0;     // blocks handed out and not given back
    std::size_t m_SlabBytes = 0;
};

}  // namespace hx
