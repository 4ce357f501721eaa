#include "framework/core/textint.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const wchar_t* text;
    int value;
};

TEST(TextToInt, FollowsTheIntegerRules)
{
    const Case cases[] = {
        {L"", 0},
        {L"0", 0},
        {L"12", 12},
        {L"12}", 12},          // stops at the first non-digit
        {L"{56", 0},           // no leading digit
        {L"3.5", 3},
        {L"-7", -7},
        {L"+7", 7},
        {L"--7", 0},           // one sign only
        {L"+-7", 0},
        {L"-", 0},
        {L"abc", 0},
        {L" \t\n\v\f\r\u00a042", 42},  // the whole white-space set is skipped
        {L"\u00a0-5x", -5},
        {L"\u2003" L"5", 0},   // other spaces are not skipped
        {L"- 5", 0},           // no space between sign and digits
        {L"0012", 12},
        {L"2147483647", 2147483647},
        {L"2147483648", 2147483647},
        {L"-2147483648", -2147483647 - 1},
        {L"-2147483649", -2147483647 - 1},
        {L"99999999999999999999999999", 2147483647},
        {L"-99999999999999999999999999", -2147483647 - 1},
        {L"\uff11", 0},        // full-width digits are not digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToInt(c.text), c.value) << "text: " << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(TextToInt, NullGivesZero) { EXPECT_EQ(TextToInt(nullptr), 0); }

}  // namespace
