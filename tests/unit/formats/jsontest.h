/*
 * Lets tests read a JSON text held in a string and compare what came out. ReadJson produces a
 * result; ExpectSameResult sets two of them side by side with checks that do not stop at the first
 * difference, and leans on the equality of JsonSheetInfo. Sprites in a failed check are printed
 * through the stream operator.
 */
#pragma once
// Shared helpers of the JSON reader tests: records printable (built by
// tests/support/records.h), results compared.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "formats/jsonreader.h"
#include "record/sprite.h"
#include "tests/support/records.h"

inline std::ostream& operator<<(std::ostream& os, const Sprite& s)
{
    os << "{" << testing::PrintToString(s.name) << ", " << s.x << ", " << s.y << ", " << s.w << ", " << s.h
       << (s.rotated ? ", rotated" : "");
    if (s.trim)
        os << ", trim " << s.trim->sourceW << "x" << s.trim->sourceH << " at " << s.trim->left << ","
           << s.trim->top;
    return os << "}";
}

inline JsonResult ReadJson(const std::string& text, const std::string& imageName = "")
{
    return ReadJsonDescriptor(text.data(), text.size(), imageName);
}

// Width and height count even where hasSize is false on both sides, so two results without a size
// must still hold the same values there.
inline bool operator==(const JsonSheetInfo& a, const JsonSheetInfo& b)
{
    return a.image == b.image && a.hasSize == b.hasSize && a.w == b.w && a.h == b.h;
}

// Two results alike in every field.
inline void ExpectSameResult(const JsonResult& a, const JsonResult& b, const std::string& what)
{
    EXPECT_EQ(a.status, b.status) << what;
    EXPECT_EQ(a.reason, b.reason) << what;
    EXPECT_EQ(a.hasFrames, b.hasFrames) << what;
    EXPECT_EQ(a.images, b.images) << what;
    EXPECT_EQ(a.texture, b.texture) << what;
    EXPECT_EQ(a.descriptor.reader, b.descriptor.reader) << what;
    EXPECT_EQ(a.descriptor.format, b.descriptor.format) << what;
    EXPECT_EQ(a.descriptor.lastIsPseudoRecord, b.descriptor.lastIsPseudoRecord) << what;
    EXPECT_EQ(a.descriptor.sprites, b.descriptor.sprites) << what;
    // EXPECT_TRUE needs nothing but ==; a failure here shows the caller's label, not the two
    // values.
    EXPECT_TRUE(a.descriptor.frameTags == b.descriptor.frameTags) << what;
    EXPECT_TRUE(a.meta == b.meta) << what;
    EXPECT_TRUE(a.sheet == b.sheet) << what;
    EXPECT_EQ(a.app, b.app) << what;
    EXPECT_EQ(a.version, b.version) << what;
    EXPECT_EQ(a.pixelFormat, b.pixelFormat) << what;
}
