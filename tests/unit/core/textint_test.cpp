#include "framework/core/textint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
        {L"12}", 12},  // stops at the first non-digit
        {L"{56", 0},   // no leading digit
        {L"3.5", 3},
        {L"-7", -7},
        {L"+7", 7},
        {L"--7", 0},  // one sign only
        {L"+-7", 0},
        {L"-", 0},
        {L"abc", 0},
        {L" \t\n\v\f\r\u00a042", 42},  // the whole white-space set is skipped
        {L"\u00a0-5x", -5},
        {L"\u2003"
         L"5",
         0},          // other spaces are not skipped
        {L"- 5", 0},  // no space between sign and digits
        {L"0012", 12},
        {L"2147483647", 2147483647},
        {L"2147483648", 2147483647},
        {L"-2147483648", -2147483647 - 1},
        {L"-2147483649", -2147483647 - 1},
        {L"99999999999999999999999999", 2147483647},
        {L"-99999999999999999999999999", -2147483647 - 1},
        {L"\uff11", 0},  // full-width digits are not digits
    };
    for (const Case& c : cases) {
        const std::wstring text(c.text);
        EXPECT_EQ(TextToInt(c.text), c.value) << "text: " << testing::PrintToString(text);
        // Text held one byte per character follows the same rules.
        if (std::all_of(text.begin(), text.end(), [](wchar_t ch) { return ch < 256; })) {
            const std::vector<unsigned char> bytes(text.begin(), text.end());
            EXPECT_EQ(TextToInt(bytes.data(), bytes.size()), c.value)
                << "bytes: " << testing::PrintToString(text);
        }
    }
}

TEST(TextToInt, ReadsOnlyTheGivenLength)
{
    const unsigned char bytes[] = {'1', '2', '3', '4', '5'};
    for (size_t length = 0; length <= 5; ++length) {
        const int expected = length == 0 ? 0 : std::stoi(std::string("12345", length));
        EXPECT_EQ(TextToInt(bytes, length), expected) << length;
        EXPECT_EQ(TextToInt(L"12345", length), expected) << length;
    }
}

TEST(TextToInt, NullGivesZero)
{
    EXPECT_EQ(TextToInt(nullptr), 0);
}

}  // namespace
