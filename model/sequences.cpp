/*
 * Groups frames into animations in three passes: by tag, by region index, then by numbered name.
 * The passes share the table `stated`: the first two set a frame's flag once it belongs to a
 * sequence, and only the name pass reads it, skipping those frames. Each pass fills a sequence's
 * `frames` in animation order, and PlayOrder then turns their number into positions in that list,
 * not record indexes.
 */
#include "model/sequences.h"

#include <algorithm>
#include <unordered_map>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// An ASCII letter, or a byte of a character outside ASCII.
bool IsLetter(char c)
{
    // Where char is signed, bytes from 0x80 up are negative, so the last test would fail without
    // the cast.
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
}

// The numbers' order by value, however many digits they have: without their
// leading zeros, a shorter number is smaller, and one of the same length compares
// digit by digit.
bool NumberLess(const std::string& a, const std::string& b)
{
    // A number of zeros only has no other digit; the min turns npos into the full length, leaving
    // zero digits. So "0" and "000" are equal and come before "1", while "007" comes before "10"
    // because one digit is fewer than two.
    const size_t za = std::min(a.find_first_not_of('0'), a.size());
    const size_t zb = std::min(b.find_first_not_of('0'), b.size());
    const size_t la = a.size() - za, lb = b.size() - zb;
    if (la != lb) return la < lb;
    return a.compare(za, la, b, zb, lb) < 0;
}

}  // namespace

// Works backwards from the end of the name. For "hero/run_01.png" `end` is 11 (the dot) and
// `digits` stops at 9, so `before` is "_", the rest is "hero/run" and the number is "01".
bool SplitNumberedName(const std::string& name, NumberedName& out)
{
    // The extension: from the last dot of the last part of the name.
    const size_t slash = name.rfind('/');
    const size_t partStart = slash == std::string::npos ? 0 : slash + 1;
    size_t end = name.rfind('.');
    // A dot in a folder name starts no extension: "v1.2/run3" is read to its end and gives the
    // number 3.
    if (end == std::string::npos || end < partStart) end = name.size();

    size_t digits = end;
    while (digits > 0 && IsDigit(name[digits - 1])) --digits;
    // Without a character before the number, as in "12.png", there is nothing to group by, and the
    // next line would read before the start of the string.
    if (digits == end || digits == 0) return false;
    const char before = name[digits - 1];
    if (before == '_' || before == '-' || before == ' ') {
        out.rest = name.substr(0, digits - 1);
        out.separator = std::string(1, before);
    } else if (IsLetter(before)) {
        out.rest = name.substr(0, digits);
        out.separator.clear();
    } else {
        // "hero/01.png" ends here, since "/" is neither a separator nor a letter.
        return false;
    }
    out.digits = name.substr(digits, end - digits);
    return true;
}

std::vector<size_t> PlayOrder(size_t n, FrameTag::Direction direction)
{
    std::vector<size_t> forward(n);
    for (size_t i = 0; i < n; ++i) forward[i] = i;
    std::vector<size_t> backward(forward.rbegin(), forward.rend());
    switch (direction) {
        case FrameTag::Forward:
            return forward;
        case FrameTag::Reverse:
            return backward;
        case FrameTag::PingPong:
        case FrameTag::PingPongReverse: {
            std::vector<size_t>& there = direction == FrameTag::PingPong ? forward : backward;
            // `back` is the other vector, so growing `there` does not invalidate the iterators
            // being copied from. The test on n keeps those iterators in order: with fewer than two
            // frames, begin + 1 would lie past end - 1.
            const std::vector<size_t>& back = direction == FrameTag::PingPong ? backward : forward;
            // Back without the ends: they are the first and last of `there`.
            if (n > 2) there.insert(there.end(), back.begin() + 1, back.end() - 1);
            return there;
        }
    }
    return forward;
}

std::vector<Sequence> FindSequences(const std::vector<Sprite>& sprites, size_t count,
                                    const std::vector<FrameTag>& tags)
{
    // Every frame index below stays under this cap, so `sprites` and `stated` can be indexed
    // without further checks.
    count = std::min(count, sprites.size());
    std::vector<Sequence> sequences;
    std::vector<bool> stated(count, false);

    for (const FrameTag& tag : tags) {
        // The signs are settled first: once `from` is not negative and `to` is not below it, the
        // cast of `to` cannot wrap.
        if (tag.from < 0 || tag.to < tag.from || size_t(tag.to) >= count) continue;
        Sequence s;
        s.name = tag.name;
        s.origin = Sequence::Tag;
        for (int i = tag.from; i <= tag.to; ++i) {
            s.frames.push_back(size_t(i));
            // This does not reserve the frame: another tag or an index group may take it too. It
            // only keeps it out of the name pass.
            stated[size_t(i)] = true;
        }
        s.play = PlayOrder(s.frames.size(), tag.direction);
        sequences.push_back(std::move(s));
    }

    // Regions numbered by an index, by their name.
    {
        std::unordered_map<std::string, size_t> groupOf;
        std::vector<Sequence> groups;
        for (size_t i = 0; i < count; ++i) {
            const Sprite& sprite = sprites[i];
            if (sprite.index < 0 || sprite.sequence.empty()) continue;
            // The size passed in is the position a new group will get. For a known name emplace
            // changes nothing and returns the existing entry, so the groups stay in the order of
            // their first frames.
            const auto found = groupOf.emplace(sprite.sequence, groups.size());
            if (found.second) {
                groups.emplace_back();
                groups.back().name = sprite.sequence;
                groups.back().origin = Sequence::Index;
            }
            groups[found.first->second].frames.push_back(i);
        }
        for (Sequence& s : groups) {
            // A region left alone is not marked as stated, so its frame can still join a sequence
            // by its numbered name.
            if (s.frames.size() < 2) continue;
            std::stable_sort(s.frames.begin(), s.frames.end(),
                             [&](size_t a, size_t b) { return sprites[a].index < sprites[b].index; });
            for (size_t frame : s.frames) stated[frame] = true;
            s.play = PlayOrder(s.frames.size(), FrameTag::Forward);
            sequences.push_back(std::move(s));
        }
    }

    // The other frames, by name.
    struct Group {
        std::string name;
        std::vector<std::pair<std::string, size_t>> frames;  // number, record
    };
    std::unordered_map<std::string, size_t> groupOf;
    std::vector<Group> groups;
    NumberedName numbered;
    for (size_t i = 0; i < count; ++i) {
        if (stated[i] || !SplitNumberedName(sprites[i].name, numbered)) continue;
        // The key holds both parts, so "run_1", "run-1" and "run1" land in three groups, though
        // each of them is called "run".
        std::string key = numbered.rest;
        key += '\0';
        key += numbered.separator;
        const auto found = groupOf.emplace(std::move(key), groups.size());
        if (found.second) {
            groups.emplace_back();
            groups.back().name = numbered.rest;
        }
        // The digits can be moved out because the next successful split assigns all the fields
        // anew.
        groups[found.first->second].frames.emplace_back(std::move(numbered.digits), i);
    }
    for (Group& g : groups) {
        if (g.frames.size() < 2) continue;
        std::stable_sort(g.frames.begin(), g.frames.end(),
                         [](const auto& a, const auto& b) { return NumberLess(a.first, b.first); });
        Sequence s;
        s.name = std::move(g.name);
        s.origin = Sequence::ByName;
        for (const auto& frame : g.frames) s.frames.push_back(frame.second);
        s.play = PlayOrder(s.frames.size(), FrameTag::Forward);
        sequences.push_back(std::move(s));
    }
    return sequences;
}

std::vector<Sequence> FindSequences(const Descriptor& descriptor)
{
    return FindSequences(descriptor.sprites, descriptor.SpriteCount(), descriptor.frameTags);
}

// Sequences are searched in the order FindSequences lists them, so a frame held by both a tag and
// an index group is reported under the tag.
int SequenceOf(const std::vector<Sequence>& sequences, size_t sprite)
{
    for (size_t i = 0; i < sequences.size(); ++i)
        for (size_t frame : sequences[i].frames)
            if (frame == sprite) return int(i);
    return -1;
}
