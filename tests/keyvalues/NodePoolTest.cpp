// Node storage: blocks are distinct and reusable however trees come and go,
// and once every block is back the next ones are carved in order again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "keyvalues/NodePool.h"

namespace {

TEST(NodePool, LiveBlocksNeverOverlapThroughTakesGivesAndResets) {
    hx::NodePool pool(48, 16);  // small slabs, so slabs are crossed often
    std::mt19937 random(3);
    std::vector<unsigned char*> live;
    for (int step = 0; step < 20000; ++step) {
        bool give = !live.empty() && (random() % 3 == 0 || live.size() > 200);
        if (step % 5000 == 4999) {
            // Everything back at once, as when the last tree goes.
            for (unsigned char* block : live) pool.Give(block);
            live.clear();
            continue;
        }
        if (give) {
            std::size_t i = random() % live.size();
            // The block still holds what was written into it.
            for (std::size_t b = 0; b < 48; ++b)
                ASSERT_EQ(live[i][b], static_cast<unsigned char>(reinterpret_cast<std::uintptr_t>(live[i]) + b));
            pool.Give(live[i]);
            live[i] = live.back();
            live.pop_back();
        } else {
            auto* block = static_cast<unsigned char*>(pool.Take());
            ASSERT_NE(block, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(void*), 0u);
            for (std::size_t b = 0; b < 48; ++b)
                block[b] = static_cast<unsigned char>(reinterpret_cast<std::uintptr_t>(block) + b);
            live.push_back(block);
        }
        std::set<unsigned char*> sorted(live.begin(), live.end());
        ASSERT_EQ(sorted.size(), live.size());
        unsigned char* previous = nullptr;
        for (unsigned char* block : sorted) {
            if (previous) {
                ASSERT_GE(block - previous, 48) << "blocks overlap";
            }
            previous = block;
        }
    }
    for (unsigned char* block : live) pool.Give(block);
}

// Under AddressSanitizer every block is its own heap block.
#ifndef HX_NODE_POOL_PASSTHROUGH
TEST(NodePool, AfterEverythingIsBackBlocksComeInSlabOrderAndNoSlabIsAdded) {
    hx::NodePool pool(48, 16);
    std::vector<void*> first;
    for (int i = 0; i < 40; ++i) first.push_back(pool.Take());
    std::size_t slabBytes = pool.SlabBytes();
    // Given back in shuffled order: the free list would hand them out so.
    std::vector<void*> shuffled = first;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    for (void* block : shuffled) pool.Give(block);
    std::vector<void*> again;
    for (int i = 0; i < 40; ++i) again.push_back(pool.Take());
    EXPECT_EQ(again, first);
    EXPECT_EQ(pool.SlabBytes(), slabBytes);
    for (void* block : again) pool.Give(block);
}
#endif

}  // namespace
