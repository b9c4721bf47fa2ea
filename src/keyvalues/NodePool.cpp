#include "keyvalues/NodePool.h"

#include <cstdlib>

namespace hx {
namespace {

[[maybe_unused]] constexpr std::size_t kAlign = alignof(std::max_align_t);

std::size_t RoundUp(std::size_t n, std::size_t step) { return (n + step - 1) / step * step; }

#if defined(HX_NODE_POOL_POISONED)
// The sanitizer poisons memory in 8-byte steps: blocks start on one and
// are followed by a gap of two.
constexpr std::size_t kPoisonStep = 8;
constexpr std::size_t kPoisonedGap = 16;
std::size_t StrideOf(std::size_t blockSize) { return RoundUp(blockSize, kPoisonStep) + kPoisonedGap; }
#else
std::size_t StrideOf(std::size_t blockSize) { return blockSize; }
#endif

}  // namespace

NodePool::NodePool(std::size_t blockSize, std::size_t blocksPerSlab)
    : m_BlockSize(RoundUp(blockSize < sizeof(FreeBlock) ? sizeof(FreeBlock) : blockSize, alignof(void*))),
      m_Stride(StrideOf(m_BlockSize)),
      m_BlocksPerSlab(blocksPerSlab ? blocksPerSlab : 1) {}

NodePool::~NodePool() {
    while (m_Slabs) {
        Slab* next = m_Slabs->next;
#if defined(HX_NODE_POOL_POISONED)
        HX_POOL_UNPOISON(m_Slabs, RoundUp(sizeof(Slab), kAlign) + m_Stride * m_BlocksPerSlab);
#endif
        std::free(m_Slabs);
        m_Slabs = next;
    }
    m_Free = nullptr;
}

void NodePool::CarveFrom(Slab* slab) {
    m_Carving = slab;
    m_Cursor = reinterpret_cast<char*>(slab) + RoundUp(sizeof(Slab), kAlign);
    m_CursorEnd = m_Cursor + m_Stride * m_BlocksPerSlab;
#if defined(HX_NODE_POOL_POISONED)
    // Every block until it is handed out, and the gaps for good.
    HX_POOL_POISON(m_Cursor, static_cast<std::size_t>(m_CursorEnd - m_Cursor));
#endif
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
        std::size_t bytes = RoundUp(sizeof(Slab), kAlign) + m_Stride * m_BlocksPerSlab;
        auto* slab = static_cast<Slab*>(std::malloc(bytes));
        if (!slab) return nullptr;
        slab->next = nullptr;
        if (m_Carving)
            m_Carving->next = slab;
        else
            m_Slabs = slab;
        m_SlabBytes += bytes;
        CarveFrom(slab);
    }
    void* block = m_Cursor;
    m_Cursor += m_Stride;
#if defined(HX_NODE_POOL_POISONED)
    HX_POOL_UNPOISON(block, m_BlockSize);
#endif
    ++m_Live;
    return block;
#endif
}

void NodePool::Reset() {
    if (!m_Slabs) return;
    m_Free = nullptr;
    m_FreeTail = nullptr;
    CarveFrom(m_Slabs);
}

void NodePool::GiveToHeap(void* block) { std::free(block); }

}  // namespace hx
