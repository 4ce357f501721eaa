#include "framework/core/smallblocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Block {
    unsigned char* p;
    size_t bytes;
};

unsigned char PatternOf(size_t index, size_t offset) { return static_cast<unsigned char>(index * 31 + offset); }

TEST(SmallBlocks, BlocksOfEverySizeAreAlignedAndHoldTheirOwnBytes)
{
    // Small and large sizes, several of each, more than one slab's worth in all.
    std::vector<Block> blocks;
    for (int round = 0; round < 3; ++round)
        for (size_t bytes = 1; bytes <= smallblocks::kLargestSmallBlock + 64; ++bytes)
            blocks.push_back({static_cast<unsigned char*>(smallblocks::Allocate(bytes)), bytes});
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i].p) % 16, 0u) << blocks[i].bytes;
        for (size_t k = 0; k < blocks[i].bytes; ++k) blocks[i].p[k] = PatternOf(i, k);
    }
    // Writing any block disturbed no other one.
    for (size_t i = 0; i < blocks.size(); ++i) {
        size_t wrong = 0;
        for (size_t k = 0; k < blocks[i].bytes; ++k) wrong += blocks[i].p[k] != PatternOf(i, k);
        EXPECT_EQ(wrong, 0u) << "block " << i << " of " << blocks[i].bytes << " bytes";
    }
    for (const Block& b : blocks) smallblocks::Free(b.p, b.bytes);
}

TEST(SmallBlocks, AFreedBlockServesTheNextRequestOfItsSize)
{
    void* a = smallblocks::Allocate(40);
    void* b = smallblocks::Allocate(40);
    smallblocks::Free(a, 40);
    // 33 to 48 bytes share a size; 100 bytes does not.
    void* other = smallblocks::Allocate(100);
    EXPECT_NE(other, a);
    void* again = smallblocks::Allocate(33);
    EXPECT_EQ(again, a);
    smallblocks::Free(b, 40);
    smallblocks::Free(again, 33);
    EXPECT_EQ(smallblocks::Allocate(48), again);  // the last freed comes first
    EXPECT_EQ(smallblocks::Allocate(41), b);
    smallblocks::Free(again, 48);
    smallblocks::Free(b, 41);
    smallblocks::Free(other, 100);
}

TEST(SmallBlocks, FreeingNothingIsHarmless) { smallblocks::Free(nullptr, 16); }

}  // namespace
