// Storage for tree nodes and small values: equal-sized blocks carved from
// large heap slabs and recycled through a free list, so building and
// destroying a tree costs no heap call per node. When every block is back
// (the last tree of a load destroyed), the free list is dropped and blocks
// are carved again from the start of the slabs, so the next tree lies in
// memory in the order it is built. Under AddressSanitizer every block is
// its own heap block instead, so leaks and stale uses are still caught.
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
    // Moves the carving cursor to slab's blocks.
    void CarveFrom(Slab* slab);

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
