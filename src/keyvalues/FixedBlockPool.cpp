/*
 * Hands out equal-sized blocks from malloc'ed blobs through a free list threaded through the
 * blocks themselves. Take pops the head and calls AddBlob when the list is empty; Reset walks the
 * circular blob list and frees everything, which makes every block handed out earlier invalid.
 */
#include "keyvalues/FixedBlockPool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace hx {

// The sentinel must link to itself before AddBlob runs, since AddBlob appends through its prev
// pointer. If that first blob cannot be allocated the pool is merely empty, and the next Take
// tries again.
FixedBlockPool::FixedBlockPool(int blockSize, int blocksPerBlob, int growthMode, int alignment,
                               const char* ownerName)
    : m_BlockSize(blockSize < static_cast<int>(sizeof(void*)) ? static_cast<int>(sizeof(void*))
                                                              : blockSize),
      m_BlocksPerBlob(blocksPerBlob),
      m_GrowMode(growthMode),
      m_Alignment(static_cast<std::uint16_t>(alignment > 0 ? alignment : 1)),
      m_OwnerName(ownerName),
      m_BlobHead{&m_BlobHead, &m_BlobHead, 0} {
    // Each free block holds the address of the next one, so a block is at
    // least one pointer wide on this platform.
    AddBlob();
}

FixedBlockPool::~FixedBlockPool() { Reset(); }

bool FixedBlockPool::AddBlob() {
    // In mode 1 with 4 blocks per blob, successive blobs hold 4, 8 and 12 blocks.
    int blocks = m_GrowMode == 1 ? m_BlocksPerBlob * (m_NumBlobs + 1) : m_BlocksPerBlob;
    std::size_t payload = static_cast<std::size_t>(blocks) * static_cast<std::size_t>(m_BlockSize);
    // The spare alignment - 1 bytes leave room for moving the first block up to an aligned
    // address.
    std::size_t bytes = sizeof(Blob) + m_Alignment - 1 + payload;
    auto* blob = static_cast<Blob*>(std::malloc(bytes));
    if (!blob) return false;
    blob->payloadSize = static_cast<int>(payload);
    blob->next = &m_BlobHead;
    blob->prev = m_BlobHead.prev;
    m_BlobHead.prev->next = blob;
    m_BlobHead.prev = blob;

    auto first = reinterpret_cast<std::uintptr_t>(blob + 1);
    // Rounds up: with alignment 8, address 1001 becomes (1001 + 7) / 8 * 8 = 1008.
    first = (first + m_Alignment - 1) / m_Alignment * m_Alignment;
    char* block = reinterpret_cast<char*>(first);
    for (int i = 0; i < blocks; ++i, block += m_BlockSize) {
        // The last block stores null, which ends the list and makes a later Take grow the pool.
        void* next = i + 1 < blocks ? block + m_BlockSize : nullptr;
        std::memcpy(block, &next, sizeof next);
    }
    // This overwrites the list head, so AddBlob may run only when no free block is left.
    m_HeadOfFreeList = reinterpret_cast<void*>(first);
    ++m_NumBlobs;
    return true;
}

void* FixedBlockPool::Take(std::size_t bytes) {
    if (bytes > static_cast<std::size_t>(m_BlockSize)) return nullptr;
    if (!m_HeadOfFreeList && !AddBlob()) return nullptr;
    void* block = m_HeadOfFreeList;
    std::memcpy(&m_HeadOfFreeList, block, sizeof m_HeadOfFreeList);
    ++m_BlocksAllocated;
    if (m_BlocksAllocated > m_PeakAllocated) m_PeakAllocated = m_BlocksAllocated;
    return block;
}

void FixedBlockPool::Reset() {
    Blob* blob = m_BlobHead.next;
    while (blob != &m_BlobHead) {
        Blob* next = blob->next;
        std::free(blob);
        blob = next;
    }
    // The peak count survives a reset, while growth starts again from the first blob's size.
    m_BlobHead.next = m_BlobHead.prev = &m_BlobHead;
    m_NumBlobs = 0;
    m_BlocksAllocated = 0;
    m_HeadOfFreeList = nullptr;
}

}  // namespace hx
