#pragma once
// Sequences: the animations among a sheet's frames, and the order they play in.
// Portable.
//
// Stated by the descriptor (these come first, and their frames are grouped no
// further):
//  - tags over the frame order (Aseprite's frameTags): frames `from` to `to`, both
//    included; one frame is a sequence too. Played forward, reversed, there and
//    back without repeating the ends (pingpong: 0 1 2 3 2 1, and again), or there
//    and back starting backwards (pingpong_reverse: 3 2 1 0 1 2). A tag outside
//    the frames, or with `to` before `from`, is no sequence;
//  - regions of one name numbered by an index >= 0 (libGDX, Spine), ordered by
//    that index, two or more.
// By name, for the other frames: the name without its extension ends in a number
// that follows a separator ("_", "-" or a space) or directly a letter ("walk0001";
// any character outside ASCII counts as a letter, so that "奔跑01" numbers too).
// Frames with the same rest of the name (folders included) and the same separator
// form a sequence, ordered by the number's value ("run_9" before "run_10"; equal
// values keep the frame order), two frames or more. "run_1" and "run-2" are two
// different groups, and "v2.png" alone is none.
//
// A sequence's name is the tag's name, the regions' name, or the frames' common
// name without the number and its separator ("hero/run" for "hero/run_01.png").

#include <cstddef>
#include <string>
#include <vector>

#include "record/sprite.h"

struct Sequence {
    enum Origin { Tag, Index, ByName };
    std::string name;
    Origin origin = ByName;
    std::vector<size_t> frames;  // the frames, as indexes of the records, in order
    std::vector<size_t> play;    // the play order: positions in `frames`, one loop
};

// How a frame's name ends in a number. False when it does not (then the other
// values are unspecified).
struct NumberedName {
    std::string rest;       // the name before the separator ("hero/run")
    std::string separator;  // "_", "-", " ", or "" (the number follows a letter)
    std::string digits;     // the number as written ("01")
};
bool SplitNumberedName(const std::string& name, NumberedName& out);

// The sequences among the first `count` records of sprites: those stated by tags
// (in tag order), then those stated by indexes, then those found by name (each in
// the order of its first frame).
std::vector<Sequence> FindSequences(const std::vector<Sprite>& sprites, size_t count,
                                    const std::vector<FrameTag>& tags);
// The same for a descriptor's sprites (its pseudo-record left out).
std::vector<Sequence> FindSequences(const Descriptor& descriptor);

// The play order of n frames played in direction.
std::vector<size_t> PlayOrder(size_t n, FrameTag::Direction direction);

// The first sequence that holds record `sprite`; -1 when none does.
int SequenceOf(const std::vector<Sequence>& sequences, size_t sprite);
