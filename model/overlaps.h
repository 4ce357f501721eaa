#pragma once
// Which rectangles of a sheet overlap, without comparing every pair. Portable.
//
// Rectangles are half-open pixel ranges: columns x0 .. x1 - 1 and rows y0 .. y1 - 1.
// Two overlap when they share a pixel; neighbours that only touch (one's x1 is the
// other's x0) do not. A rectangle without pixels (x1 <= x0 or y1 <= y0) overlaps
// nothing.
//
// A sweep from left to right over the rectangles' left and right edges keeps the
// rectangles that span the current column. Each rectangle, as the sweep reaches its
// left edge, is compared with those only: the ones that hold its top row (a stabbing
// query on a segment tree over the distinct top rows) and the ones whose top row lies
// strictly inside its rows (an ordered set of top rows). That meets every
// overlapping pair exactly once. Counting the pairs (two Fenwick trees over the
// same rows) takes O(n log n) in all; listing them adds O(log n) per pair listed.

#include <cstddef>
#include <cstdint>
#include <vector>

struct PixelRect {
    int64_t x0 = 0;
    int64_t y0 = 0;
    int64_t x1 = 0;
    int64_t y1 = 0;
};

struct OverlapPair {
    size_t first = 0;  // indices into the rectangles, first < second
    size_t second = 0;

    bool operator==(const OverlapPair& o) const { return first == o.first && second == o.second; }
};

struct Overlaps {
    // At most `maxListed` overlapping pairs, sorted by first, then second. When there
    // are more, these are the ones the sweep met first: those whose later rectangle
    // (by left edge, then by index) comes first.
    std::vector<OverlapPair> listed;
    uint64_t total = 0;  // every overlapping pair, listed or not (weighted)
};

// With `weights` (one per rectangle), a rectangle stands for that many equal ones:
// the total counts each overlapping pair as the product of the two weights.
Overlaps FindOverlaps(const std::vector<PixelRect>& rects, size_t maxListed,
                      const std::vector<uint64_t>* weights = nullptr);
