/*
 * Gives the reader tests their input, their expected records and readable failures. A test loads a
 * fixture's bytes, passes them to a reader, and compares the result with sprites built by chained
 * calls on S, which turns into a plain Sprite where one is needed. When a comparison fails,
 * GoogleTest calls the PrintTo overloads to show both sides.
 */
#pragma once
// Shared by the tests of the further descriptor formats: the fixtures of
// tests/fixtures/formats, a sprite record in one expression, and records printed in
// full when a comparison fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "formats/formatread.h"
#include "record/sprite.h"
#include "tests/unit/core/testfiles.h"

namespace formattest {

// The bytes of tests/fixtures/formats/NAME; a missing file ends the test with its path.
inline std::string Fixture(const std::string& name)
{
    // The name is taken as UTF-8, whatever the platform's own narrow encoding is.
    return testfiles::ReadAll(RequireFixture(
        testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/formats") /
        std::filesystem::u8path(name)));
}

// A sprite record, built field by field: S("a", 1, 2, 3, 4).Rotated().Trim(8, 8, 1, 1).
struct S {
    Sprite s;
    S(const std::string& name, int x, int y, int w, int h)
    {
        s.name = name;
        s.x = x;
        s.y = y;
        s.w = w;
        s.h = h;
    }
    // Clockwise unless told otherwise. Width and height stay the upright ones, so callers do not
    // swap them.
    S& Rotated(bool counterClockwise = false)
    {
        s.rotated = true;
        s.counterClockwise = counterClockwise;
        return *this;
    }
    // Pass false for sourceStated when the canvas is only the least one that holds the sprite, as
    // with CSS margins.
    S& Trim(int sourceW, int sourceH, int left, int top, bool sourceStated = true)
    {
        s.trim = SpriteTrim{sourceW, sourceH, left, top, sourceStated};
        return *this;
    }
    S& Page(int page)
    {
        s.page = page;
        return *this;
    }
    // Leaves the sprite's own name alone, so a test gives both, such as hero/run_2 and hero/run
    // with 2.
    S& Sequence(const std::string& name, int index)
    {
        s.sequence = name;
        s.index = index;
        return *this;
    }
    S& Duration(int ms)
    {
        s.durationMs = ms;
        return *this;
    }
    // Implicit, so that chained S values can stand directly in a list of Sprite.
    operator Sprite() const { return s; }
};

inline const char* StatusName(FormatRead::Status status)
{
    switch (status) {
        case FormatRead::Read:
            return "Read";
        case FormatRead::NotThisFormat:
            return "NotThisFormat";
        case FormatRead::Refused:
            return "Refused";
    }
    return "?";
}

}  // namespace formattest

// Stands outside formattest because GoogleTest finds it through the namespace of the printed type.
inline void PrintTo(const Sprite& s, std::ostream* os)
{
    *os << "{" << testing::PrintToString(s.name) << " " << s.x << "," << s.y << " " << s.w << "x" << s.h;
    if (s.rotated) *os << (s.counterClockwise ? " rotated ccw" : " rotated cw");
    if (s.trim)
        *os << " trim " << s.trim->sourceW << "x" << s.trim->sourceH << " at " << s.trim->left << ","
            << s.trim->top << (s.trim->sourceStated ? "" : " (least)");
    if (s.page) *os << " page " << s.page;
    // A negative index with an empty name means no sequence; index 0 is printed.
    if (s.index >= 0 || !s.sequence.empty()) *os << " seq " << testing::PrintToString(s.sequence) << "#" << s.index;
    if (s.durationMs >= 0) *os << " " << s.durationMs << "ms";
    if (!s.aliases.empty()) *os << " +" << s.aliases.size() << " aliases";
    *os << "}";
}

inline void PrintTo(const DescriptorPage& p, std::ostream* os)
{
    *os << "{" << testing::PrintToString(p.image) << " " << p.w << "x" << p.h << "}";
}

inline void PrintTo(const FrameTag& t, std::ostream* os)
{
    *os << "{" << testing::PrintToString(t.name) << " " << t.from << ".." << t.to << " dir " << int(t.direction) << "}";
}
