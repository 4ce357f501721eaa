/*
 * Checks the texts made from a sheet's size and from a sprite's fields. Line and Row put together
 * whole expected or actual texts, so that a comparison covers order and spacing as well as the
 * numbers. The last test runs CellText and WriteCellText on the same input and holds them to the
 * same bytes, one returning a string and the other writing into the caller's buffer.
 */
#include "model/viewtexts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/records.h"
#include "model/sheetgeometry.h"

namespace {

// The Chinese texts spelled by code point, independent of the sources' encoding.
const std::wstring kWidth = L"\u5bbd=";              // 宽=
const std::wstring kHeight = L"\u9ad8=";             // 高=
const std::wstring kScale = L"\u7f29\u653e\u6bd4=";  // 缩放比=

// Widens the plain ASCII numbers character by character, then joins them to the labels with four
// spaces between the fields.
std::wstring Line(const char* w, const char* h, const char* s)
{
    auto wide = [](const char* t) { return std::wstring(t, t + std::char_traits<char>::length(t)); };
    return kWidth + wide(w) + L"    " + kHeight + wide(h) + L"    " + kScale + wide(s);
}

TEST(DimensionLine, SixDecimalsAndFourSpacesBetweenTheFields)
{
    // The scales follow from fitting the sheet into 800 by 600: 800 / 803 is 0.996264 for the wide
    // sheet, 600 / 900 is 0.666667 for the tall one, and 600 / 4096 is 0.146484 for the square
    // one.
    struct Case {
        float w, h, s;
        std::wstring text;
    } const cases[] = {
        {1000, 500, ComputeScale(1000, 500), Line("1000.000000", "500.000000", "0.800000")},
        {0, 0, 1, Line("0.000000", "0.000000", "1.000000")},
        {803, 100, ComputeScale(803, 100), Line("803.000000", "100.000000", "0.996264")},
        {500, 900, ComputeScale(500, 900), Line("500.000000", "900.000000", "0.666667")},
        {0, 0, 0, Line("0.000000", "0.000000", "0.000000")},
        {4096, 4096, ComputeScale(4096, 4096), Line("4096.000000", "4096.000000", "0.146484")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(DimensionLine(c.w, c.h, c.s).str(), c.text);
    }
}

std::vector<std::string> Row(int index, const Sprite& sprite)
{
    std::vector<std::string> cells;
    for (int column = 0; column < kColumnCount; ++column) cells.push_back(CellText(index, sprite, column));
    return cells;
}

TEST(CellText, SevenColumnsInListOrder)
{
    using Cells = std::vector<std::string>;
    // 精灵/hero 01.png; 是 and 否 spelled by their UTF-8 bytes.
    const std::string name = "\xE7\xB2\xBE\xE7\x81\xB5/hero 01.png";
    // Width and height come before x and y in the list, although MakeSprite takes the position
    // first.
    EXPECT_EQ(Row(3, MakeSprite(name, 12, -4, 30, 20, true)),
              (Cells{"3", name, "30", "20", "12", "-4", "\xE6\x98\xAF"}));
    EXPECT_EQ(Row(0, MakeSprite("", INT_MAX, INT_MIN, 0, 1, false)),
              (Cells{"0", "", "0", "1", "2147483647", "-2147483648", "\xE5\x90\xA6"}));
    EXPECT_EQ(CellText(0, MakeSprite("a", 0, 0, 0, 0), kColumnCount), "") << "no eighth column";
}

TEST(CellText, WrittenInPlaceWithinTheirRoom)
{
    // Each text written at the start of a buffer marked with '#': it ends where the
    // call says, within the room promised, and leaves the rest of the buffer alone.
    const std::string name = "\xE5\x89\x91 b\tc.png";
    const Sprite sprites[] = {MakeSprite(name, INT_MIN, -7, 1000000, 0, true),
                              MakeSprite("", 0, 0, INT_MAX, 1)};
    for (const Sprite& sprite : sprites) {
        for (int index : {0, 42, INT_MAX}) {
            // Goes one column past the last on purpose: there the text is empty and the end equals
            // the start.
            for (int column = 0; column <= kColumnCount; ++column) {
                char buffer[64];
                std::memset(buffer, '#', sizeof buffer);
                char* end = WriteCellText(buffer, index, sprite, column);
                const std::string text = CellText(index, sprite, column);
                // Compares up to the returned end, since no terminating zero is written. It has to
                // hold before the checks below use that end.
                ASSERT_EQ(std::string(buffer, size_t(end - buffer)), text) << index << " column " << column;
                EXPECT_LE(text.size(), column == 1 ? sprite.name.size() : kMaxCellBytes);
                EXPECT_EQ(std::string(end, buffer + sizeof buffer),
                          std::string(size_t(buffer + 64 - end), '#'));
            }
        }
    }
    // A buffer of exactly the promised size, filled with the longest int: INT_MIN takes 11
    // characters with its sign.
    char buffer[kMaxCellBytes];
    EXPECT_EQ(std::string(buffer, WriteCellText(buffer, INT_MIN, sprites[0], 0)), "-2147483648");
}

}  // namespace
