/*
 * Compares the texts for the viewer's dimension line and for the seven columns of its list with
 * literal expected strings. Line() assembles the expected dimension text from numbers written out
 * by hand, so the tests do no float formatting of their own. The last test goes the other way: it
 * parses a row's texts back to integers and feeds them to MarkFromRow, which ties the column order
 * to the place of the mark.
 */
#include "viewer/viewtexts.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "framework/core/textint.h"
#include "tests/support/records.h"
#include "viewer/sheetgeometry.h"

namespace {

// The Chinese texts spelled by code point, independent of the sources' encoding.
const std::wstring kWidth = L"\u5bbd=";              // 宽=
const std::wstring kHeight = L"\u9ad8=";             // 高=
const std::wstring kScale = L"\u7f29\u653e\u6bd4=";  // 缩放比=

std::wstring Line(const char* w, const char* h, const char* s)
{
    // Widening char by char is right only for ASCII, which is enough for digits and a decimal
    // point.
    auto wide = [](const char* t) { return std::wstring(t, t + std::char_traits<char>::length(t)); };
    return kWidth + wide(w) + L"    " + kHeight + wide(h) + L"    " + kScale + wide(s);
}

TEST(DimensionLine, SixDecimalsAndFourSpacesBetweenTheFields)
{
    // The expected scales fit the sheet into 800 x 600: 800 / 803 = 0.996264 is limited by the
    // width, 600 / 900 = 0.666667 and 600 / 4096 = 0.146484 by the height.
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

TEST(RowTexts, SevenColumnsInListOrder)
{
    // The record is given as x, y, width, height (12, -4, 30, 20), but the columns show width and
    // height first: 30, 20, 12, -4.
    const RowTexts rotated = MakeRowTexts(3, Record(L"\u7cbe\u7075/hero 01.png", 12, -4, 30, 20, true));
    const wchar_t* const expectRotated[7] = {
        L"3", L"\u7cbe\u7075/hero 01.png", L"30", L"20", L"12", L"-4", L"\u662f"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rotated.col[i].str(), expectRotated[i]) << "column " << i;

    const RowTexts upright = MakeRowTexts(0, Record(L"", INT_MAX, INT_MIN, 0, 1, false));
    const wchar_t* const expectUpright[7] = {L"0", L"", L"0", L"1", L"2147483647", L"-2147483648", L"\u5426"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(upright.col[i].str(), expectUpright[i]) << "column " << i;
}

TEST(RowTexts, RotatedTextsAreYesAndNo)
{
    EXPECT_EQ(std::wstring(kRotatedYes), L"\u662f");
    EXPECT_EQ(std::wstring(kRotatedNo), L"\u5426");
}

TEST(RowTexts, ReadBackGiveTheRecordAndItsMark)
{
    // Columns 2..6 are what a double-click reads back to place the mark.
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "rotated" : "upright");
        const RowTexts row = MakeRowTexts(7, Record(L"s", 100, 40, 30, 20, turned));
        const int w = TextToInt(row.col[2]);
        const int h = TextToInt(row.col[3]);
        const int x = TextToInt(row.col[4]);
        const int y = TextToInt(row.col[5]);
        const bool rotated = row.col[6] == kRotatedYes;
        EXPECT_EQ(rotated, turned);
        // At scale 0.5, x 100 becomes 50 and y 40 becomes 20, so the expected 70 and 70 contain
        // offsets of 20 and 50. A rotated 30 x 20 sprite swaps its sides: 10 x 15 instead of 15 x
        // 10.
        const MarkRect m = MarkFromRow(x, y, w, h, rotated, 0.5f);
        EXPECT_EQ(m.x, 70);
        EXPECT_EQ(m.y, 70);
        EXPECT_EQ(m.w, turned ? 10 : 15);
        EXPECT_EQ(m.h, turned ? 15 : 10);
    }
}

}  // namespace
