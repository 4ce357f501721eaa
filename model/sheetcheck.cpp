/*
 * Collects a descriptor's problems in one list, sorted at the end. The names are indexed before
 * the frames are checked, because an alias may name a later frame. The frame loop also fills
 * `rects`, which the overlap stage reuses after merging frames on identical rectangles into
 * weighted groups. FindOverlaps works on those groups, and its pairs are then spread out again
 * into pairs of frames.
 */
#include "model/sheetcheck.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "model/overlaps.h"

namespace {

constexpr size_t kNone = SIZE_MAX;

// The first two frames of each name.
struct NameUse {
    size_t first = kNone;
    // Two are enough to find a frame other than a given one: if that one is the first, the second
    // is the answer.
    size_t second = kNone;
};

PixelRect Pixels(const Sprite& s)
{
    // Widened before the addition, so that a position near the int limit cannot overflow.
    return {s.x, s.y, int64_t(s.x) + s.SheetWidth(), int64_t(s.y) + s.SheetHeight()};
}

bool HasPixels(const Sprite& s)
{
    return s.w > 0 && s.h > 0;
}

}  // namespace

SheetCheck CheckSheet(const Descriptor& descriptor, const std::optional<SheetSize>& sheet, size_t maxOverlaps)
{
    SheetCheck check;
    const size_t count = descriptor.SpriteCount();
    const std::vector<Sprite>& frames = descriptor.sprites;
    // The returned reference points into the vector, so its fields must be filled in before the
    // next call, which may move the elements.
    auto add = [&check](SheetProblem::Kind kind, size_t frame) -> SheetProblem& {
        check.problems.emplace_back();
        check.problems.back().kind = kind;
        check.problems.back().frame = frame;
        return check.problems.back();
    };

    // The keys are views of the names in `descriptor`, which stays unchanged for the whole call,
    // so no name is copied.
    std::unordered_map<std::string_view, NameUse> names;
    names.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (frames[i].name.empty()) continue;
        NameUse& use = names[frames[i].name];
        if (use.first == kNone)
            use.first = i;
        else if (use.second == kNone)
            use.second = i;
    }

    std::vector<PixelRect> rects(count);
    for (size_t i = 0; i < count; ++i) {
        const Sprite& s = frames[i];
        if (s.name.empty()) {
            add(SheetProblem::EmptyName, i);
        } else {
            const NameUse& use = names.find(s.name)->second;
            // Every repeat points to the first use: with frames 2, 5 and 7 of one name, 5 and 7
            // are reported, both with `other` 2.
            if (use.first != i) add(SheetProblem::DuplicateName, i).other = use.first;
        }

        if (!HasPixels(s)) {
            add(SheetProblem::NoPixels, i);
        } else {
            rects[i] = Pixels(s);
            const PixelRect& r = rects[i];
            // The right and bottom ends are exclusive, so a frame with x1 equal to the sheet's
            // width still fits.
            const bool outside = r.x0 < 0 || r.y0 < 0 || (sheet && (r.x1 > sheet->w || r.y1 > sheet->h));
            if (outside) {
                SheetProblem& p = add(SheetProblem::OutsideSheet, i);
                p.x0 = r.x0, p.y0 = r.y0, p.x1 = r.x1, p.y1 = r.y1;
            }
        }

        if (s.trim) {
            const SpriteTrim& t = *s.trim;
            if (t.left < 0 || t.top < 0 || int64_t(t.left) + s.w > t.sourceW ||
                int64_t(t.top) + s.h > t.sourceH)
                add(SheetProblem::TrimOutsideSource, i);
        }

        for (size_t a = 0; a < s.aliases.size(); ++a) {
            const auto found = names.find(s.aliases[a]);
            if (found == names.end()) continue;
            // A frame whose alias repeats its own name is no problem by itself; it is reported
            // only when a second frame has that name too.
            const size_t other = found->second.first != i ? found->second.first : found->second.second;
            if (other == kNone) continue;
            SheetProblem& p = add(SheetProblem::AliasNamesFrame, i);
            p.other = other;
            p.alias = a;
        }
    }

    // Frames on one and the same rectangle (same place, size and turn) are the same
    // pixels, not an overlap: packers write identical images so. Each group of them
    // goes into the sweep once, weighted by its size, and its pairs with the frames
    // it overlaps are listed one frame pair at a time.
    std::vector<size_t> byRectangle;
    for (size_t i = 0; i < count; ++i)
        if (HasPixels(frames[i])) byRectangle.push_back(i);
    auto key = [&frames](size_t i) {
        const Sprite& s = frames[i];
        return std::make_tuple(s.x, s.y, s.w, s.h, s.rotated);
    };
    // Equal rectangles become neighbours, which the grouping loop relies on as it compares each
    // frame only with the one before it.
    std::stable_sort(byRectangle.begin(), byRectangle.end(),
                     [&key](size_t a, size_t b) { return key(a) < key(b); });
    std::vector<PixelRect> groups;
    std::vector<uint64_t> weights;
    std::vector<size_t> firstMember;  // group g's frames: byRectangle[firstMember[g] .. firstMember[g + 1])
    for (size_t k = 0; k < byRectangle.size(); ++k) {
        if (k > 0 && key(byRectangle[k]) == key(byRectangle[k - 1])) {
            ++weights.back();
            continue;
        }
        groups.push_back(rects[byRectangle[k]]);
        weights.push_back(1);
        firstMember.push_back(k);
    }
    // The end of the last group, so that firstMember[g + 1] exists for every group.
    firstMember.push_back(byRectangle.size());

    // The limit on group pairs is sufficient, since each stands for at least one frame pair.
    const Overlaps overlaps = FindOverlaps(groups, maxOverlaps, &weights);
    uint64_t listed = 0;
    for (const OverlapPair& pair : overlaps.listed) {
        const PixelRect& a = groups[pair.first];
        const PixelRect& b = groups[pair.second];
        for (size_t m = firstMember[pair.first]; m < firstMember[pair.first + 1]; ++m) {
            // Groups of 3 and 2 frames add 6 to the total. With a limit of 4, four pairs are
            // listed here and two are left for overlapsNotListed.
            for (size_t n = firstMember[pair.second];
                 n < firstMember[pair.second + 1] && listed < maxOverlaps; ++n, ++listed) {
                // Groups are ordered by position on the sheet, not by frame number, so the smaller
                // index is picked for each pair.
                SheetProblem& p = add(SheetProblem::Overlap, std::min(byRectangle[m], byRectangle[n]));
                p.other = std::max(byRectangle[m], byRectangle[n]);
                p.x0 = std::max(a.x0, b.x0), p.y0 = std::max(a.y0, b.y0);
                p.x1 = std::min(a.x1, b.x1), p.y1 = std::min(a.y1, b.y1);
            }
        }
    }
    check.overlapsNotListed = overlaps.total - listed;

    // Being stable, the sort keeps alias order when two aliases of a frame name the same other
    // frame.
    std::stable_sort(check.problems.begin(), check.problems.end(),
                     [](const SheetProblem& a, const SheetProblem& b) {
                         if (a.frame != b.frame) return a.frame < b.frame;
                         if (a.kind != b.kind) return a.kind < b.kind;
                         return a.other < b.other;
                     });
    return check;
}
