#include "framework/core/smallblocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Block {
    unsigned char* p;
    size_t bytes;
};

unsigned char PatternOf(size_t index, size_t offset)
{
    return static_cast<unsigned char>(index * 31 + offset);
}

std::vector<Block> AllocateAll(const std::vector<size_t>& sizes)
{
    std::vector<Block> blocks;
    for (size_t bytes : sizes)
        blocks.push_back({static_cast<unsigned char*>(smallblocks::Allocate(bytes)), bytes});
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t k = 0; k < blocks[i].bytes; ++k) blocks[i].p[k] = PatternOf(i, k);
    return blocks;
}

// How many blocks no longer hold what was written into them.
size_t Disturbed(const std::vector<Block>& blocks)
{
    size_t wrong = 0;
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t k = 0; k < blocks[i].bytes; ++k)
            if (blocks[i].p[k] != PatternOf(i, k)) {
                ++wrong;
                break;
            }
    return wrong;
}

// Every size from 1 to past the small blocks, `rounds` times: several slabs' worth.
std::vector<size_t> EverySize(int rounds)
{
    std::vector<size_t> sizes;
    for (int round = 0; round < rounds; ++round)
        for (size_t bytes = 1; bytes <= smallblocks::kLargestSmallBlock + 64; ++bytes) sizes.push_back(bytes);
    return sizes;
}

TEST(SmallBlocks, BlocksOfEverySizeAreAlignedAndHoldTheirOwnBytes)
{
    const std::vector<Block> blocks = AllocateAll(EverySize(3));
    for (const Block& b : blocks) EXPECT_EQ(reinterpret_cast<uintptr_t>(b.p) % 16, 0u) << b.bytes;
    EXPECT_EQ(Disturbed(blocks), 0u);
    for (const Block& b : blocks) smallblocks::Free(b.p, b.bytes);
}

TEST(SmallBlocks, SlabsWhoseBlocksAreAllFreedServeTheNextBlocks)
{
    // The same strings made and dropped again and again take no more slabs than
    // the second time (the first may have begun in a slab that older blocks keep).
    std::vector<Block> blocks = AllocateAll(EverySize(4));
    for (const Block& b : blocks) smallblocks::Free(b.p, b.bytes);
    blocks = AllocateAll(EverySize(4));
    const size_t slabs = smallblocks::SlabCount();
    for (int cycle = 0; cycle < 5; ++cycle) {
        for (const Block& b : blocks) smallblocks::Free(b.p, b.bytes);
        blocks = AllocateAll(EverySize(4));
        EXPECT_EQ(Disturbed(blocks), 0u);
    }
    EXPECT_EQ(smallblocks::SlabCount(), slabs);
    for (const Block& b : blocks) smallblocks::Free(b.p, b.bytes);
}

TEST(SmallBlocks, ABlockInUseIsNeverHandedOutAgain)
{
    // Keep every 97th block, free the rest, and fill the freed room again: the
    // kept blocks keep their bytes.
    std::vector<Block> blocks = AllocateAll(EverySize(4));
    std::vector<Block> kept;
    std::vector<size_t> keptIndex;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i % 97 == 0) {
            kept.push_back(blocks[i]);
            keptIndex.push_back(i);
        } else {
            smallblocks::Free(blocks[i].p, blocks[i].bytes);
        }
    }
    const std::vector<Block> again = AllocateAll(EverySize(4));
    for (size_t j = 0; j < kept.size(); ++j) {
        size_t wrong = 0;
        for (size_t k = 0; k < kept[j].bytes; ++k) wrong += kept[j].p[k] != PatternOf(keptIndex[j], k);
        EXPECT_EQ(wrong, 0u) << "kept block " << keptIndex[j];
    }
    EXPECT_EQ(Disturbed(again), 0u);
    for (const Block& b : again) smallblocks::Free(b.p, b.bytes);
    for (const Block& b : kept) smallblocks::Free(b.p, b.bytes);
}

TEST(SmallBlocks, FreeingNothingIsHarmless)
{
    smallblocks::Free(nullptr, 16);
}

}  // namespace
