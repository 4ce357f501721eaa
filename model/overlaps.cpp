#include "model/overlaps.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

// Sums over positions 0 .. n - 1: add at a position, sum of a prefix.
class Fenwick {
public:
    explicit Fenwick(size_t n) : m_tree(n + 1, 0) {}
    void Add(size_t position, int64_t delta)
    {
        for (size_t i = position + 1; i < m_tree.size(); i += i & (~i + 1)) m_tree[i] += delta;
    }
    // Sum of positions 0 .. end - 1.
    int64_t Prefix(size_t end) const
    {
        int64_t sum = 0;
        for (size_t i = end; i > 0; i -= i & (~i + 1)) sum += m_tree[i];
        return sum;
    }

private:
    std::vector<int64_t> m_tree;
};

struct Event {
    int64_t x;
    int enter;  // 0: the sweep leaves the rectangle, 1: it enters; leaving comes first
    size_t id;

    bool operator<(const Event& o) const
    {
        if (x != o.x) return x < o.x;
        if (enter != o.enter) return enter < o.enter;
        return id < o.id;
    }
};

}  // namespace

Overlaps FindOverlaps(const std::vector<PixelRect>& rects, size_t maxListed,
                      const std::vector<uint64_t>* weights)
{
    Overlaps result;
    const size_t n = rects.size();

    // Rows are numbered by the distinct top rows: rectangle i holds the row numbers
    // [lo[i], hi[i]), those of the top rows that lie inside its rows.
    std::vector<int64_t> tops;
    std::vector<Event> events;
    for (size_t i = 0; i < n; ++i) {
        const PixelRect& r = rects[i];
        if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
        tops.push_back(r.y0);
        events.push_back({r.x0, 1, i});
        events.push_back({r.x1, 0, i});
    }
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    std::sort(events.begin(), events.end());
    std::vector<size_t> lo(n), hi(n);
    for (const Event& e : events) {
        if (!e.enter) continue;
        lo[e.id] = size_t(std::lower_bound(tops.begin(), tops.end(), rects[e.id].y0) - tops.begin());
        hi[e.id] = size_t(std::lower_bound(tops.begin(), tops.end(), rects[e.id].y1) - tops.begin());
    }

    const size_t rows = tops.size();
    size_t leaves = 1;
    while (leaves < rows) leaves *= 2;
    // Each open rectangle sits in the O(log n) nodes that cover its rows exactly, so
    // the nodes on the path from a row's leaf to the root hold every rectangle that
    // holds that row, each once. Rectangles the sweep has left are dropped from a
    // node's list when a query passes it.
    std::vector<std::vector<size_t>> nodes(2 * leaves);
    // Both count the open rectangles by their weights.
    Fenwick covering(rows + 1);  // differences: the prefix sum at a row counts the open ones holding it
    Fenwick starting(rows);      // open rectangles by their top row
    std::set<std::pair<size_t, size_t>> byTop;  // open rectangles: (top row, id)
    std::vector<char> open(n, 0);

    auto list = [&](size_t a, size_t b) {
        if (result.listed.size() < maxListed) result.listed.push_back({std::min(a, b), std::max(a, b)});
    };

    for (const Event& e : events) {
        const size_t id = e.id;
        const int64_t weight = weights ? int64_t((*weights)[id]) : 1;
        if (!e.enter) {
            open[id] = 0;
            covering.Add(lo[id], -weight);
            covering.Add(hi[id], +weight);
            starting.Add(lo[id], -weight);
            byTop.erase({lo[id], id});
            continue;
        }
        // Open rectangles holding this one's top row, and those whose top row lies
        // below it but inside its rows: together, every open one it overlaps.
        const int64_t holding = covering.Prefix(lo[id] + 1);
        const int64_t inside = starting.Prefix(hi[id]) - starting.Prefix(lo[id] + 1);
        result.total += uint64_t(weight * (holding + inside));
        if (holding + inside > 0 && result.listed.size() < maxListed) {
            for (size_t node = lo[id] + leaves; node >= 1; node /= 2) {
                std::vector<size_t>& held = nodes[node];
                for (size_t k = 0; k < held.size();) {
                    if (!open[held[k]]) {
                        held[k] = held.back();
                        held.pop_back();
                        continue;
                    }
                    list(held[k], id);
                    ++k;
                }
            }
            for (auto it = byTop.upper_bound({lo[id], SIZE_MAX}); it != byTop.end() && it->first < hi[id];
                 ++it)
                list(it->second, id);
        }
        open[id] = 1;
        covering.Add(lo[id], +weight);
        covering.Add(hi[id], -weight);
        starting.Add(lo[id], +weight);
        byTop.insert({lo[id], id});
        for (size_t l = lo[id] + leaves, r = hi[id] + leaves; l < r; l /= 2, r /= 2) {
            if (l & 1) nodes[l++].push_back(id);
            if (r & 1) nodes[--r].push_back(id);
        }
    }
    std::sort(result.listed.begin(), result.listed.end(), [](const OverlapPair& a, const OverlapPair& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    return result;
}
