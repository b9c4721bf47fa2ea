// Storage for tree nodes and small values: equal-sized blocks carved from
// large heap slabs and recycled through a free list, so building and
// destroying a tree costs no heap call per node. When every block is back
// (the last tree of a load destroyed), the free list is dropped and blocks
// are carved again from the start of the slabs, so the next tree lies in
// memory in the order it is built. Under AddressSanitizer every block is
// its own heap block instead, so leaks and stale uses are still caught; the
// fuzz targets' build poisons free blocks instead (see PoolPassthrough.h).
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
#if defined(HX_NODE_POOL_POISONED)
        void* block = nullptr;
        if (m_Cursor != m_CursorEnd) {
            block = m_Cursor;
            m_Cursor += m_Stride;
        } else if (FreeBlock* oldest = m_Free) {
            // Fresh blocks first, then the longest-freed: a stale use finds
            // its block poisoned for as long as can be.
            HX_POOL_UNPOISON(oldest, m_BlockSize);
            m_Free = oldest->next;
            if (!m_Free) m_FreeTail = nullptr;
            block = oldest;
        } else {
            return TakeFromNewSlab();
        }
        HX_POOL_UNPOISON(block, m_BlockSize);
        ++m_Live;
        return block;
#else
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
            m_Cursor += m_Stride;
            ++m_Live;
            return block;
        }
#endif
        return TakeFromNewSlab();
#endif
    }
    void Give(void* block) {
#if defined(HX_NODE_POOL_POISONED)
        if (!block) return;
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = nullptr;
        // Whole strides, which the sanitizer poisons exactly.
        HX_POOL_POISON(freed, m_Stride);
        if (FreeBlock* tail = m_FreeTail) {
            HX_POOL_UNPOISON(tail, m_BlockSize);
            tail->next = freed;
            HX_POOL_POISON(tail, m_Stride);
        } else {
            m_Free = freed;
        }
        m_FreeTail = freed;
        if (--m_Live == 0) Reset();
#elif !defined(HX_NODE_POOL_PASSTHROUGH)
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
    // From one block to the next: the block size, and in the poisoned form a
    // poisoned gap after each block.
    std::size_t m_Stride;
    [[maybe_unused]] std::size_t m_BlocksPerSlab;  // unused when blocks come from the heap
    FreeBlock* m_Free = nullptr;      // the poisoned form: the longest-freed first
    FreeBlock* m_FreeTail = nullptr;  // the poisoned form: the last given back
    Slab* m_Slabs = nullptr;    // in the order they were made
    Slab* m_Carving = nullptr;  // the slab the cursor is in
    char* m_Cursor = nullptr;   // next block never handed out since the last reset
    char* m_CursorEnd = nullptr;
    std::size_t m_Live = 0;     // blocks handed out and not given back
    std::size_t m_SlabBytes = 0;
};

}  // namespace hx
