// Storage for tree nodes: equal-sized blocks carved from large heap slabs
// and recycled through a free list, so building and destroying a tree costs
// no heap call per node. Under AddressSanitizer every block is its own heap
// block instead, so leaks and stale uses are still caught.
#pragma once

#include <cstddef>

namespace hx {

class NodePool {
public:
    explicit NodePool(std::size_t blockSize, std::size_t blocksPerSlab = 1024);
    ~NodePool();
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    std::size_t BlockSize() const { return m_BlockSize; }
    // Null when the heap refuses a new slab.
    void* Take();
    void Give(void* block);
    // Bytes of every slab.
    std::size_t SlabBytes() const { return m_SlabBytes; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Slab {
        Slab* next;
    };

    std::size_t m_BlockSize;
    [[maybe_unused]] std::size_t m_BlocksPerSlab;  // unused when blocks come from the heap
    FreeBlock* m_Free = nullptr;
    Slab* m_Slabs = nullptr;
    std::size_t m_SlabBytes = 0;
};

}  // namespace hx
