// Numbers, points and rectangles as property-list descriptors write them.
#include "plist/plistvalue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

using plistvalue::Number;

// Each row is parsed on its own and checked twice, once for the integer cut from the text and once
// for the double, because the two can differ by more than a fraction.
TEST(PlistValue, Numbers)
{
    const struct {
        const char* text;
        bool ok;
        // Cut toward zero, not floored, and held within int: "-2.9" gives -2, "2147483648" gives
        // INT_MAX.
        int truncated;
        double value;
    } cases[] = {
        {"0", true, 0, 0},
        {"42", true, 42, 42},
        {" \t-17\n", true, -17, -17},
        {"+5", true, 5, 5},
        {"2.9", true, 2, 2.9},
        {"-2.9", true, -2, -2.9},
        {"-0.5", true, 0, -0.5},
        {".5", true, 0, 0.5},
        {"5.", true, 5, 5},
        {"1.5e2", true, 150, 150},
        {"-25E-1", true, -2, -2.5},
        {"1e400", true, INT_MAX, HUGE_VAL},
        {"1e-400", true, 0, 0},
        {"2147483647", true, INT_MAX, 2147483647.0},
        {"2147483648", true, INT_MAX, 2147483648.0},
        {"-2147483648", true, INT_MIN, -2147483648.0},
        {"-99999999999999999999.9", true, INT_MIN, -1e20},
        // The integer part is cut from the digits, not from a rounded double.
        {"2.99999999999999999999", true, 2, 3.0},
        {"", false, 0, 0},
        {" ", false, 0, 0},
        {"-", false, 0, 0},
        {".", false, 0, 0},
        {"1e", false, 0, 0},
        {"1 2", false, 0, 0},
        {"0x10", false, 0, 0},
        {"1,5", false, 0, 0},
        {"nan", false, 0, 0},
        {"inf", false, 0, 0},
        {"--1", false, 0, 0},
    };
    for (const auto& c : cases) {
        Number n;
        // A marker no row expects, so a parse that succeeds without setting the field fails the
        // check below.
        n.truncated = 12345;
        ASSERT_EQ(plistvalue::ParseNumber(c.text, n), c.ok) << c.text;
        // After a rejected text the number is not looked at, so the zeros in those rows are mere
        // fillers.
        if (!c.ok) continue;
        EXPECT_EQ(n.truncated, c.truncated) << c.text;
        EXPECT_DOUBLE_EQ(n.value, c.value) << c.text;
    }
}

TEST(PlistValue, PairsAndRectangles)
{
    // Reused by all parses below: a pair is read from the first two elements, a rectangle from all
    // four, position before size.
    Number n[4];
    ASSERT_TRUE(plistvalue::ParsePair("{1,-2}", n));
    EXPECT_EQ(n[0].truncated, 1);
    EXPECT_EQ(n[1].truncated, -2);
    ASSERT_TRUE(plistvalue::ParsePair(" { 1.5 , -0.5 } ", n));
    EXPECT_DOUBLE_EQ(n[0].value, 1.5);
    EXPECT_DOUBLE_EQ(n[1].value, -0.5);

    ASSERT_TRUE(plistvalue::ParseRect("{{1, 167}, {39, 38}}", n));
    EXPECT_EQ(n[0].truncated, 1);
    EXPECT_EQ(n[1].truncated, 167);
    EXPECT_EQ(n[2].truncated, 39);
    EXPECT_EQ(n[3].truncated, 38);
    // White space may stand around every brace and comma; -3.2 becomes -3, where flooring would
    // give -4.
    ASSERT_TRUE(plistvalue::ParseRect("\t{ {10.7,-3.2} ,{5,6} }\n", n));
    EXPECT_EQ(n[0].truncated, 10);
    EXPECT_EQ(n[1].truncated, -3);

    // Exactly two numbers in one closed pair of braces, with nothing but white space after it.
    for (const char* bad : {"", "{}", "{1}", "{1,2,3}", "{1,2", "1,2}", "{1,2}x", "{{1,2},{3,4}}", "{a,b}"})
        EXPECT_FALSE(plistvalue::ParsePair(bad, n)) << bad;
    // The comma between the inner pairs is required, and a lone pair is no rectangle.
    for (const char* bad : {"{85, 121}", "{{1,2},{3,4}", "{{1,2},{3}}", "{{1,2}{3,4}}", "{{1,2},{3,4},{5,6}}",
                            "{{1,2},{3,4}}}", "{{1,2,3},{4,5}}"})
        EXPECT_FALSE(plistvalue::ParseRect(bad, n)) << bad;
}

TEST(PlistValue, RoundingAndClamping)
{
    EXPECT_EQ(plistvalue::RoundToInt(0.5), 1);
    // Halves go away from zero; floor(x + 0.5) would give 0 here and -2 for -2.5.
    EXPECT_EQ(plistvalue::RoundToInt(-0.5), -1);
    EXPECT_EQ(plistvalue::RoundToInt(2.4999), 2);
    EXPECT_EQ(plistvalue::RoundToInt(-2.5), -3);
    // Converting an out-of-range double to int is undefined in C++, so the limits must be applied
    // before the cast.
    EXPECT_EQ(plistvalue::RoundToInt(1e12), INT_MAX);
    EXPECT_EQ(plistvalue::RoundToInt(-HUGE_VAL), INT_MIN);
    EXPECT_EQ(plistvalue::TruncateToInt(-7.9), -7);
    // NaN compares false with any limit, so range checks alone don't catch it.
    EXPECT_EQ(plistvalue::TruncateToInt(std::nan("")), 0);
}

}  // namespace
