#pragma once
// Shared by the tests of the reader by keys: sprites printed readably (built by
// tests/support/records.h), and the small descriptors of tests/fixtures/plist.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "record/sprite.h"
#include "tests/support/records.h"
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

// The bytes of tests/fixtures/<relative>; a missing file fails at once with its path.
inline std::string FixtureBytes(const std::string& relative)
{
    const std::filesystem::path path =
        RequireFixture(testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/" + relative));
    return testfiles::ReadAll(path);
}
