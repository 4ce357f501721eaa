// AppendJsonString: every text becomes one valid JSON string of valid UTF-8, and
// valid UTF-8 text comes back unchanged when the JSON is read.
#include "tools/jsontext.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace {

std::string Quoted(const std::string& text)
{
    std::string out = "kept";
    AppendJsonString(out, text);
    EXPECT_EQ(out.rfind("kept", 0), 0u);
    return out.substr(4);
}

TEST(JsonText, Escapes)
{
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        std::string text, json;
    } cases[] = {
        {"", "\"\""},
        {"plain/name 1.png", "\"plain/name 1.png\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"t\tn\nr\rb\bf\f", "\"t\\tn\\nr\\rb\\bf\\f\""},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        // Valid UTF-8, two to four bytes: as it is.
        {"\xC3\xA9 \xE8\xA7\x92 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
         "\"\xC3\xA9 \xE8\xA7\x92 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF\""},
        // Not UTF-8: each stray byte becomes U+FFFD, the valid rest stays.
        {"a\xFF"
         "b",
         "\"a" + fffd + "b\""},
        {"\xC0\xAF", "\"" + fffd + fffd + "\""},                        // overlong '/'
        {"\xE0\x80\xAF", "\"" + fffd + fffd + fffd + "\""},             // overlong, three bytes
        {"\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\""},             // a surrogate
        {"\xF4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\""},  // past U+10FFFF
        {"\xE8\xA7", "\"" + fffd + fffd + "\""},                        // cut short at the end
        {"\xE8\xA7x", "\"" + fffd + fffd + "x\""},                      // cut short before ASCII
        {"\x80\xC3\xA9", "\"" + fffd + "\xC3\xA9\""},                   // a lone continuation byte
    };
    for (const auto& c : cases) EXPECT_EQ(Quoted(c.text), c.json) << testing::PrintToString(c.text);
}

TEST(JsonText, AlwaysValidJsonAndUtf8)
{
    // Random bytes, weighted toward the interesting ones. The JSON library refuses
    // invalid UTF-8, so parsing checks both.
    std::mt19937 random(7);
    const unsigned char pool[] = {0,    '\t', '\n', '"',  '\\', 'a',  '/',  0x7F, 0x80, 0xBF, 0xC2,
                                  0xC3, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xA0, 0x9F};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = int(random() % 12);
        for (int i = 0; i < length; ++i) text += char(pool[random() % sizeof pool]);
        const std::string json = Quoted(text);
        nlohmann::json parsed;
        ASSERT_NO_THROW(parsed = nlohmann::json::parse(json)) << testing::PrintToString(text);
        ASSERT_TRUE(parsed.is_string());
        // Text that was valid UTF-8 reads back as it was.
        bool valid = true;
        try {
            (void)nlohmann::json(text).dump();
        } catch (const nlohmann::json::exception&) {
            valid = false;
        }
        if (valid) {
            EXPECT_EQ(parsed.get<std::string>(), text);
        }
    }
}

TEST(JsonText, Integers)
{
    std::string out;
    for (long long v : {0LL, -1LL, 2147483647LL, -2147483648LL, 9007199254740993LL}) {
        AppendJsonInt(out, v);
        out += ',';
    }
    EXPECT_EQ(out, "0,-1,2147483647,-2147483648,9007199254740993,");
}

}  // namespace
