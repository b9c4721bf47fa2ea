// The fuzz targets' form of node storage (built here with its own copy of
// the pool): freed blocks come back longest-freed first, after the fresh
// ones; under AddressSanitizer a freed block and the gap after every block
// are poisoned, a block handed out is not.
#include <gtest/gtest.h>

#include <vector>

#include "keyvalues/NodePool.h"

#if defined(HX_POOL_UNDER_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

TEST(NodePoolPoisoned, FreedBlocksComeBackLongestFreedFirst) {
    hx::NodePool pool(40, 4);
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(pool.Take());  // the slab is used up
    void* keep = pool.Take();                                       // a second slab
    pool.Give(blocks[2]);
    pool.Give(blocks[0]);
    pool.Give(blocks[3]);
    // The second slab's fresh blocks first...
    std::vector<void*> fresh = {pool.Take(), pool.Take(), pool.Take()};
    for (void* block : fresh)
        for (void* given : {blocks[0], blocks[2], blocks[3]}) EXPECT_NE(block, given);
    // ...then the freed ones in the order they were given back.
    EXPECT_EQ(pool.Take(), blocks[2]);
    EXPECT_EQ(pool.Take(), blocks[0]);
    EXPECT_EQ(pool.Take(), blocks[3]);
    const std::size_t slabBytes = pool.SlabBytes();
    for (void* block : fresh) pool.Give(block);
    for (int i : {0, 1, 2, 3}) pool.Give(blocks[i]);
    pool.Give(keep);
    EXPECT_EQ(pool.SlabBytes(), slabBytes);
}

#if defined(HX_POOL_UNDER_ASAN)
TEST(NodePoolPoisoned, FreedBlocksAndGapsArePoisoned) {
    hx::NodePool pool(44, 8);  // not a multiple of the sanitizer's 8-byte step
    auto* a = static_cast<char*>(pool.Take());
    auto* b = static_cast<char*>(pool.Take());
    // A block handed out is addressable to its last byte; right after it lies a gap.
    EXPECT_EQ(__asan_region_is_poisoned(a, pool.BlockSize()), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(a + pool.BlockSize()));
    EXPECT_TRUE(__asan_address_is_poisoned(b - 1));
    pool.Give(a);
    for (std::size_t i = 0; i < pool.BlockSize(); ++i) ASSERT_TRUE(__asan_address_is_poisoned(a + i)) << i;
    // Linking a further freed block behind it leaves it poisoned.
    auto* c = static_cast<char*>(pool.Take());
    pool.Give(c);
    for (std::size_t i = 0; i < pool.BlockSize(); ++i) ASSERT_TRUE(__asan_address_is_poisoned(a + i)) << i;
    EXPECT_EQ(__asan_region_is_poisoned(b, pool.BlockSize()), nullptr);
    pool.Give(b);
}
#endif

}  // namespace
