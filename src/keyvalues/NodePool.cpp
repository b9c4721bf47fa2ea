/*
 * Supplies the slow path behind Take: when the free list and the current slab are both used up, it
 * moves to the next slab in the chain or allocates one. Slabs go back to the heap only in the
 * destructor, so blocks must not be used after the pool is gone.
 */
#include "keyvalues/NodePool.h"

#include <cstdlib>

namespace hx {
namespace {

[[maybe_unused]] constexpr std::size_t kAlign = alignof(std::max_align_t);

std::size_t RoundUp(std::size_t n, std::size_t step) { return (n + step - 1) / step * step; }

}  // namespace

// A free block stores its list link in its own bytes, so no block is smaller than a FreeBlock.
NodePool::NodePool(std::size_t blockSize, std::size_t blocksPerSlab)
    : m_BlockSize(RoundUp(blockSize < sizeof(FreeBlock) ? sizeof(FreeBlock) : blockSize, alignof(void*))),
      m_BlocksPerSlab(blocksPerSlab ? blocksPerSlab : 1) {}

NodePool::~NodePool() {
    while (m_Slabs) {
        Slab* next = m_Slabs->next;
        std::free(m_Slabs);
        m_Slabs = next;
    }
    m_Free = nullptr;
}

void NodePool::CarveFrom(Slab* slab) {
    m_Carving = slab;
    m_Cursor = reinterpret_cast<char*>(slab) + RoundUp(sizeof(Slab), kAlign);
    m_CursorEnd = m_Cursor + m_BlockSize * m_BlocksPerSlab;
}

void* NodePool::TakeFromNewSlab() {
#ifdef HX_NODE_POOL_PASSTHROUGH
    return std::malloc(m_BlockSize);
#else
    // Slabs after the one being carved were carved before the last reset
    // and are free again; past the last, a new slab.
    if (m_Carving && m_Carving->next) {
        CarveFrom(m_Carving->next);
    } else {
        std::size_t bytes = RoundUp(sizeof(Slab), kAlign) + m_BlockSize * m_BlocksPerSlab;
        auto* slab = static_cast<Slab*>(std::malloc(bytes));
        if (!slab) return nullptr;
        slab->next = nullptr;
        // Appending keeps the chain in creation order, which lets carving restart at m_Slabs and
        // follow next.
        if (m_Carving)
            m_Carving->next = slab;
        else
            m_Slabs = slab;
        m_SlabBytes += bytes;
        CarveFrom(slab);
    }
    void* block = m_Cursor;
    m_Cursor += m_BlockSize;
    ++m_Live;
    return block;
#endif
}

void NodePool::Reset() {
    if (!m_Slabs) return;
    // The cursor will pass over these blocks again, so a kept free list would hand them out twice.
    m_Free = nullptr;
    CarveFrom(m_Slabs);
}

void NodePool::GiveToHeap(void* block) { std::free(block); }

}  // namespace hx
