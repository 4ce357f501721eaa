#pragma once
// Shared by the tests of the reader by keys: sprites in one expression, printed
// readably, and the small descriptors of tests/fixtures/plist.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "record/sprite.h"
#include "tests/unit/core/testfiles.h"

inline void PrintTo(const Sprite& s, std::ostream* os)
{
    *os << "{" << testing::PrintToString(s.name) << " " << s.x << "," << s.y << " " << s.w << "x" << s.h
        << (s.rotated ? " rotated" : "");
    if (s.trim)
        *os << " trim " << s.trim->sourceW << "x" << s.trim->sourceH << "@" << s.trim->left << ","
            << s.trim->top;
    for (const std::string& a : s.aliases) *os << " alias " << testing::PrintToString(a);
    *os << "}";
}

inline Sprite MakeSprite(std::string name, int x, int y, int w, int h, bool rotated = false,
                         std::optional<SpriteTrim> trim = std::nullopt, std::vector<std::string> aliases = {})
{
    Sprite s;
    s.name = std::move(name);
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.rotated = rotated;
    s.trim = trim;
    s.aliases = std::move(aliases);
    return s;
}

inline SpriteTrim Trim(int sourceW, int sourceH, int left, int top)
{
    SpriteTrim t;
    t.sourceW = sourceW;
    t.sourceH = sourceH;
    t.left = left;
    t.top = top;
    return t;
}

// The bytes of tests/fixtures/<relative>; a missing file fails at once with its path.
inline std::string FixtureBytes(const std::string& relative)
{
    const std::filesystem::path path =
        RequireFixture(testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/" + relative));
    return testfiles::ReadAll(path);
}
