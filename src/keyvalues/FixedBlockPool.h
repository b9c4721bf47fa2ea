// A pool of equal-sized blocks carved from heap blobs. Blocks are only ever
// taken: the name table never removes an entry, so none is given back singly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hx {

class FixedBlockPool {
public:
    // growthMode 1: the n-th blob holds blocksPerBlob * n blocks.
    FixedBlockPool(int blockSize, int blocksPerBlob, int growthMode, int alignment,
                   const char* ownerName);
    ~FixedBlockPool();
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    // One block of bytes (at most the block size), or null when bytes is too
    // large or the heap refuses a new blob.
    void* Take(std::size_t bytes);
    // Frees every blob; the pool starts over empty.
    void Reset();

    int BlockSize() const { return m_BlockSize; }
    int BlocksHandedOut() const { return m_BlocksAllocated; }
    int PeakBlocks() const { return m_PeakAllocated; }
    int BlobCount() const { return m_NumBlobs; }
    const char* OwnerName() const { return m_OwnerName; }

private:
    struct Blob {
        Blob* prev;
        Blob* next;
        int payloadSize;
        // blocks follow, aligned to the pool's alignment
    };
    bool AddBlob();

    int m_BlockSize;
    int m_BlocksPerBlob;
    int m_GrowMode;
    int m_BlocksAllocated = 0;
    int m_PeakAllocated = 0;
    std::uint16_t m_Alignment;
    std::uint16_t m_NumBlobs = 0;
    void* m_HeadOfFreeList = nullptr;
    const char* m_OwnerName;
    Blob m_BlobHead;  // sentinel of the circular blob list
};

}  // namespace hx
