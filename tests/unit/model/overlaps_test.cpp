// FindOverlaps against the definition: two half-open rectangles overlap when they
// share a pixel. Hand-made cases for the edges, and random sheets compared with
// the check of every pair.
#include "model/overlaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <vector>

// Pairs print as (first, second) in failure messages.
void PrintTo(const OverlapPair& p, std::ostream* os)
{
    *os << "(" << p.first << ", " << p.second << ")";
}

namespace {

using Pairs = std::vector<OverlapPair>;

PixelRect Rect(int64_t x, int64_t y, int64_t w, int64_t h)
{
    return {x, y, x + w, y + h};
}

// Every pair, compared one by one.
Pairs ByEveryPair(const std::vector<PixelRect>& rects)
{
    Pairs pairs;
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const PixelRect& a = rects[i];
            const PixelRect& b = rects[j];
            const bool pixels = a.x0 < a.x1 && a.y0 < a.y1 && b.x0 < b.x1 && b.y0 < b.y1;
            if (pixels && std::max(a.x0, b.x0) < std::min(a.x1, b.x1) &&
                std::max(a.y0, b.y0) < std::min(a.y1, b.y1))
                pairs.push_back({i, j});
        }
    return pairs;
}

TEST(FindOverlaps, Edges)
{
    const struct {
        const char* what;
        std::vector<PixelRect> rects;
        Pairs pairs;
    } cases[] = {
        {"none", {}, {}},
        {"one", {Rect(0, 0, 5, 5)}, {}},
        {"side by side, touching", {Rect(0, 0, 5, 5), Rect(5, 0, 5, 5)}, {}},
        {"one above the other, touching", {Rect(0, 5, 5, 5), Rect(0, 0, 5, 5)}, {}},
        {"corners touching", {Rect(0, 0, 5, 5), Rect(5, 5, 5, 5)}, {}},
        {"one pixel in common", {Rect(0, 0, 5, 5), Rect(4, 4, 5, 5)}, {{0, 1}}},
        {"the same rectangle", {Rect(3, 3, 2, 2), Rect(3, 3, 2, 2)}, {{0, 1}}},
        {"one inside the other", {Rect(2, 2, 1, 1), Rect(0, 0, 9, 9)}, {{0, 1}}},
        {"a cross: neither holds a corner of the other", {Rect(4, 0, 2, 10), Rect(0, 4, 10, 2)}, {{0, 1}}},
        {"same top row, later start", {Rect(0, 0, 5, 3), Rect(2, 0, 5, 1)}, {{0, 1}}},
        {"top row inside the other's rows", {Rect(0, 0, 5, 5), Rect(1, 3, 1, 9)}, {{0, 1}}},
        {"no pixels: zero or negative size", {Rect(0, 0, 9, 9), Rect(1, 1, 0, 5), Rect(1, 1, 5, -2)}, {}},
        {"negative coordinates", {Rect(-6, -6, 3, 3), Rect(-3, -3, 3, 3), Rect(-2, -2, 3, 3)}, {{1, 2}}},
        {"a column of stacked rectangles and one across all",
         {Rect(0, 0, 4, 2), Rect(0, 2, 4, 2), Rect(0, 4, 4, 2), Rect(3, 1, 1, 4)},
         {{0, 3}, {1, 3}, {2, 3}}},
    };
    for (const auto& c : cases) {
        const Overlaps found = FindOverlaps(c.rects, 100);
        EXPECT_EQ(found.listed, c.pairs) << c.what;
        EXPECT_EQ(found.total, c.pairs.size()) << c.what;
        EXPECT_EQ(ByEveryPair(c.rects), c.pairs) << c.what << " (the reference)";
    }
}

TEST(FindOverlaps, RandomSheetsAgreeWithEveryPair)
{
    std::mt19937 random(20240613);
    for (int round = 0; round < 200; ++round) {
        // Small coordinates, so that shared edges, shared rows and equal rectangles are common.
        const int count = 1 + int(random() % 60);
        const int span = 4 + int(random() % 40);
        std::vector<PixelRect> rects;
        for (int i = 0; i < count; ++i)
            rects.push_back(Rect(int(random() % span) - 2, int(random() % span) - 2, int(random() % 9) - 1,
                                 int(random() % 9) - 1));
        const Pairs expected = ByEveryPair(rects);
        const Overlaps all = FindOverlaps(rects, SIZE_MAX);
        ASSERT_EQ(all.listed, expected) << "round " << round;
        ASSERT_EQ(all.total, expected.size()) << "round " << round;

        // With a limit: that many listed, every one a real pair, the total still exact.
        const size_t limit = expected.size() / 2;
        const Overlaps some = FindOverlaps(rects, limit);
        EXPECT_EQ(some.total, expected.size());
        ASSERT_EQ(some.listed.size(), limit);
        EXPECT_TRUE(std::is_sorted(some.listed.begin(), some.listed.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        }));
        for (const OverlapPair& p : some.listed)
            EXPECT_NE(std::find(expected.begin(), expected.end(), p), expected.end());
    }
}

TEST(FindOverlaps, ManyRectanglesOnOnePlace)
{
    // 3,000 equal rectangles: 4,498,500 pairs, counted without being listed.
    const std::vector<PixelRect> rects(3000, Rect(10, 10, 4, 4));
    const Overlaps found = FindOverlaps(rects, 5);
    EXPECT_EQ(found.total, 3000u * 2999u / 2);
    EXPECT_EQ(found.listed.size(), 5u);
}

TEST(FindOverlaps, WeightsCountEqualRectangles)
{
    // A stands for 3 rectangles, B for 2, C for 5; A and B overlap, C touches B.
    const std::vector<PixelRect> rects = {Rect(0, 0, 4, 4), Rect(2, 2, 4, 4), Rect(6, 2, 4, 4)};
    const std::vector<uint64_t> weights = {3, 2, 5};
    const Overlaps found = FindOverlaps(rects, 10, &weights);
    EXPECT_EQ(found.total, 6u);
    EXPECT_EQ(found.listed, (Pairs{{0, 1}}));
}

}  // namespace
