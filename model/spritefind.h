#pragma once
// Finding a sprite by a part of its name, as the Find dialog asks: the next row
// (down) or the previous one (up) whose name contains the text, from the row after
// (before) the current one, going on from the other end when the list ends there.
// Portable.
//
// Without `matchCase`, letters match in either case: ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic capitals are folded to their small letters (the
// letters of sprite names in practice); other characters match as they are.

#include <string>
#include <vector>

#include "record/sprite.h"

struct FindResult {
    int row = -1;          // -1: no name contains the text (or the text is empty)
    bool wrapped = false;  // found only after going on from the other end
};

// `from`: the current row (-1: none; the search then starts at the first row going
// down, at the last going up). The current row itself is the last one tried.
FindResult FindSprite(const std::vector<Sprite>& sprites, int count, const std::string& text, int from,
                      bool down, bool matchCase);

// The text with its letters folded as a search without matching case folds them (UTF-8).
std::string FoldCase(const std::string& text);
