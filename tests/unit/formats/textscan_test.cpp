// What the text readers share: lines with their stop byte and the classes of their
// bytes, wherever a line falls in the 16-byte blocks the scan reads; numbers in
// their plain form and by the full rules, up to the bounds of int; short numbers
// read by masks and words, as the plain reading reads them, from buffers of just
// the size they may read.
#include "formats/textscan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using textscan::kByteAngle;
using textscan::kByteColon;
using textscan::kByteControl;
using textscan::kByteHigh;
using textscan::kBytePercent;

TEST(TextScan, LinesWhereverTheyFallInABlock)
{
    const struct {
        std::string line;  // without its line feed
        char stop;
        int stopAt;  // where the stop byte stands in the line; -1: nowhere
        unsigned classes;
    } cases[] = {
        {"plain text of some length", '\n', -1, 0},
        {"key: value", '\n', -1, kByteColon},
        {"a;b:c<d", ';', 1, 0},  // what follows the stop has no say
        {"a:b;c", ';', 3, kByteColon},
        {"50%;1;2", ';', 3, kBytePercent},
        {"<TextureAtlas>", '\n', -1, kByteAngle},
        {"bell\x07", '\n', -1, kByteControl},
        {"del\x7F", '\n', -1, kByteControl},
        {"tab\tand\rcr", '\n', -1, 0},  // tab and CR are no control characters
        {"\xE8\xA7\x92\xE8\x89\xB2;\x01", ';', 6, kByteHigh},
        {"no stop in it", ';', -1, 0},
        {"", ';', -1, 0},
        {";", ';', 0, 0},
        {"a line longer than two blocks of sixteen: with its colon late", '\n', -1, kByteColon},
        {"a line longer than two blocks of sixteen bytes;stop", ';', 46, 0},
        {"s;then a tail longer than two blocks of sixteen bytes", ';', 1, 0},
        {"thirty-one bytes before a bell\x01", '\n', -1, kByteControl},
        {"\xFF at the start, '<' after 31 bytes: <", '\n', -1, kByteHigh | kByteAngle | kByteColon},
    };
    for (const auto& c : cases) {
        for (size_t pad = 0; pad < 32; ++pad) {
            for (const char* ending : {"\n", "\r\n", ""}) {
                if (c.line.empty() && !*ending) continue;  // no line at all
                // A first line of `pad` bytes, then the line; the line last in the text
                // where it has no ending.
                std::string text = std::string(pad, 'p') + "\n" + c.line + ending;
                if (*ending) text += "next";
                const std::string where = testing::PrintToString(c.line) + " after " + std::to_string(pad) +
                                          " bytes, ending " + testing::PrintToString(ending);
                // From a buffer of exactly the text's size: a byte read past its end
                // is a fault the sanitizers see.
                const std::vector<char> bytes(text.begin(), text.end());
                textscan::LineScanner lines(std::string_view(bytes.data(), bytes.size()));
                textscan::Line line;
                ASSERT_TRUE(lines.Next(line, c.stop)) << where;
                EXPECT_EQ(line.text, std::string(pad, 'p')) << where;
                ASSERT_TRUE(lines.Next(line, c.stop)) << where;
                EXPECT_EQ(lines.Number(), 2u) << where;
                std::string trimmed = c.line;
                while (!trimmed.empty() && textscan::IsBlank(trimmed.back())) trimmed.pop_back();
                EXPECT_EQ(line.text, trimmed) << where;
                const char* const start = bytes.data() + pad + 1;
                EXPECT_EQ(line.stop, c.stopAt < 0 ? nullptr : start + c.stopAt) << where;
                EXPECT_EQ(line.classes, c.classes) << where;
                if (*ending) {
                    ASSERT_TRUE(lines.Next(line, c.stop)) << where;
                    EXPECT_EQ(line.text, "next") << where;
                }
                EXPECT_FALSE(lines.Next(line, c.stop)) << where;
            }
        }
    }
}

TEST(TextScan, NumbersPlainAndByTheFullRules)
{
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {" 42 \r", true, 42},
        {"\t-7", true, -7},
        {"999999999", true, 999999999},     // nine digits: the plain form's longest
        {"-999999999", true, -999999999},
        {"1000000000", true, 1000000000},   // ten: by the full rules
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", true, INT_MAX},      // clamped
        {"-99999999999", true, INT_MIN},
        {"0012", true, 12},
        {"12.9", true, 12},
        {"-12.9", true, -12},
        {"1e3", true, 1000},
        {"", false, 0},
        {"-", false, 0},
        {"--1", false, 0},
        {"1 2", false, 0},
        {"12a", false, 0},
    };
    for (const auto& c : cases) {
        int value = 12345;
        EXPECT_EQ(textscan::ParseInt(c.text, value), c.ok) << c.text;
        // The same number as the last of a list, and before a separator.
        int last[2] = {}, first[2] = {};
        EXPECT_EQ(textscan::ParseInts(std::string("5,") + c.text, ',', last, 2), c.ok) << c.text;
        EXPECT_EQ(textscan::ParseInts(std::string(c.text) + ",5", ',', first, 2), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(last[1], c.value) << c.text;
        EXPECT_EQ(first[0], c.value) << c.text;
    }
}

TEST(TextScan, ListsOfNumbers)
{
    const struct {
        const char* text;
        char separator;
        size_t count;
        bool ok;
        int values[4];
    } cases[] = {
        {"1,2", ',', 2, true, {1, 2}},
        {" 1 ,\t-2 \r", ',', 2, true, {1, -2}},
        {"100x50", 'x', 2, true, {100, 50}},
        {"1;2;3;4", ';', 4, true, {1, 2, 3, 4}},
        {"1.5;-2.5;3e1;999999999", ';', 4, true, {1, -2, 30, 999999999}},
        {"1,2,3", ',', 2, false, {}},   // one too many
        {"1", ',', 2, false, {}},       // one too few
        {"1,,2", ',', 3, false, {}},    // an empty field
        {"1,2,", ',', 2, false, {}},
    };
    for (const auto& c : cases) {
        int values[4] = {};
        EXPECT_EQ(textscan::ParseInts(c.text, c.separator, values, c.count), c.ok) << c.text;
        if (!c.ok) continue;
        for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(values[i], c.values[i]) << c.text << " #" << i;
    }
}

TEST(TextScan, DigitsOfEveryLengthByWords)
{
    const char* const runs[] = {"12345678", "98765432", "00000000", "90000009", "07050301", "99999999"};
    for (const char* run : runs) {
        for (unsigned n = 1; n <= 8; ++n) {
            // The digits, then what may follow them in a line, in the eight bytes read.
            const std::string text = std::string(run, n) + ",\r\n-9 x";
            const uint32_t want = uint32_t(std::stoul(std::string(run, n)));
            EXPECT_EQ(textscan::EightDigits(text.data(), n), want) << text;
            if (n > 4) continue;
            for (unsigned m = 1; m <= 4; ++m) {
                const std::string second = std::string(run + 4, m) + "\n   ";
                uint32_t a = 0, b = 0;
                textscan::FourDigitPair(text.data(), n, second.data(), m, a, b);
                EXPECT_EQ(a, want) << text << " " << second;
                EXPECT_EQ(b, uint32_t(std::stoul(std::string(run + 4, m)))) << text << " " << second;
            }
        }
    }
}

TEST(TextScan, DigitMaskOfABlock)
{
    const struct {
        const char* block;  // 16 bytes
        uint32_t digits;
    } cases[] = {
        {"0123456789abcdef", 0x03FF},
        {"/:09 ,-.\t\r\n+x90/", 0x600C},  // '/' and ':' stand next to the digits
        {"\xB0\xB9\x30\x39\x80\xFF\x00\x7F" "5555 555", 0xEF0C},  // a high bit makes no digit
        {"                ", 0},
        {"9999999999999999", 0xFFFF},
    };
    for (const auto& c : cases) {
        const std::vector<char> block(c.block, c.block + 16);
        EXPECT_EQ(textscan::DigitMask(block.data()), c.digits) << testing::PrintToString(std::string(c.block, 16));
    }
}

TEST(TextScan, ShortNumbersAsThePlainReadingReadsThem)
{
    const struct {
        const char* text;
        char separator;
        int count;
        bool ok;
        size_t length;  // read, where ok
        int values[4];
    } cases[] = {
        {"0", ',', 1, true, 1, {0}},
        {"-0", ',', 1, true, 2, {0}},
        {"7\r\n", ',', 1, true, 1, {7}},
        {"12345678", ',', 1, true, 8, {12345678}},
        {"-12345678,", ',', 1, true, 9, {-12345678}},
        {"123456789", ',', 1, false, 0, {}},  // nine digits: the plain reading's
        {"-", ',', 1, false, 0, {}},
        {"--1", ',', 1, false, 0, {}},
        {"+1", ',', 1, false, 0, {}},
        {" 1", ',', 1, false, 0, {}},
        {"1,2", ',', 2, true, 3, {1, 2}},
        {"1, 2\n", ',', 2, true, 4, {1, 2}},
        {"1,2,", ',', 2, true, 3, {1, 2}},  // what follows is the caller's
        {"-1,-2", ',', 2, true, 5, {-1, -2}},
        {"9999, -9999", ',', 2, true, 11, {9999, -9999}},
        {"12345, 6", ',', 2, true, 8, {12345, 6}},
        {"6, -12345", ',', 2, true, 9, {6, -12345}},
        {"1234567,1234567", ',', 2, true, 15, {1234567, 1234567}},
        {"1234567, 1234567", ',', 2, false, 0, {}},  // the second may go on past the block
        {"1,  2", ',', 2, false, 0, {}},
        {"1 ,2", ',', 2, false, 0, {}},
        {"1,x", ',', 2, false, 0, {}},
        {"x,1", ',', 2, false, 0, {}},
        {"1,-", ',', 2, false, 0, {}},
        {"1;2", ',', 2, false, 0, {}},
        {"1;2", ';', 2, true, 3, {1, 2}},
        {"1,123456789", ',', 2, false, 0, {}},
        {"1, 2, 3", ',', 3, true, 7, {1, 2, 3}},
        {"1, 2, 3, 4", ',', 4, true, 10, {1, 2, 3, 4}},
        {"-1234, -5678, 99999999, 1\r\n", ',', 4, true, 25, {-1234, -5678, 99999999, 1}},
        {"1, 2, 3", ',', 4, false, 0, {}},
        {"1, 2 3, 4", ',', 4, false, 0, {}},
        {"1, 2,, 3, 4", ',', 4, false, 0, {}},
    };
    for (const auto& c : cases) {
        // The text, then line feeds up to the bytes the reading may take: the
        // sanitizers see a byte read past them.
        std::vector<char> bytes(c.text, c.text + std::strlen(c.text));
        bytes.resize(std::max(bytes.size(), textscan::ShortIntsBytes(c.count)), '\n');
        const char* p = bytes.data();
        int values[4] = {};
        const bool ok = textscan::ShortInts(p, c.separator, values, c.count);
        ASSERT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(size_t(p - bytes.data()), c.length) << c.text;
        if (!ok) continue;
        int plain[4] = {};
        ASSERT_TRUE(textscan::ParseInts(std::string_view(bytes.data(), c.length), c.separator, plain, size_t(c.count)))
            << c.text;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(values[i], c.values[i]) << c.text << " #" << i;
            EXPECT_EQ(values[i], plain[i]) << c.text << " #" << i;
        }
    }
}

TEST(TextScan, WordsOfText)
{
    EXPECT_EQ(textscan::WordOf(""), 0u);
    EXPECT_EQ(textscan::WordOf("a"), 0x61u);
    EXPECT_EQ(textscan::WordOf("xy:"), 0x3A7978u);
    const std::string eight = "offsets:";
    EXPECT_EQ(textscan::WordOf(eight), textscan::LoadWord(eight.data()));
    EXPECT_EQ(textscan::WordOf("offsets: more"), textscan::WordOf(eight));  // eight bytes at most
}

}  // namespace
