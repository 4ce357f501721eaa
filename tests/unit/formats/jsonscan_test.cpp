// The one-pass JSON scanner, read on its own (ReadJsonInOnePass) and held to the
// library's reading of the same bytes (ReadJsonWithLibrary): a document it reads
// gives the library's result in every field; a document it does not read exactly
// so, it declines, and the public reader then gives the library's result.
#include "formats/jsonreader.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "tests/unit/formats/jsontest.h"

namespace {

// The one-pass reading of `text`, which must not decline and must agree with the
// library's.
JsonResult OnePass(const std::string& text, const std::string& imageName = "")
{
    const std::optional<JsonResult> fast = ReadJsonInOnePass(text.data(), text.size(), imageName);
    EXPECT_TRUE(fast.has_value()) << "declined: " << text;
    if (!fast) return JsonResult{};
    ExpectSameResult(*fast, ReadJsonWithLibrary(text.data(), text.size(), imageName), text);
    return *fast;
}

std::vector<std::string> Names(const JsonResult& r)
{
    std::vector<std::string> names;
    for (const Sprite& s : r.descriptor.sprites) names.push_back(s.name);
    return names;
}

std::string Nested(size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonOnePass, ReadsDocumentsAsTheLibraryDoes)
{
    const std::string frame =
        "\"frame\":{\"x\":1,\"y\":2,\"w\":3,\"h\":4},\"rotated\":true,\"trimmed\":true,"
        "\"spriteSourceSize\":{\"x\":5,\"y\":6,\"w\":3,\"h\":4},\"sourceSize\":{\"w\":20,\"h\":30},"
        "\"pivot\":{\"x\":0.5,\"y\":0.5}";
    const std::string multi =
        "{\"textures\":[{\"image\":\"m-0.png\",\"format\":\"RGBA8888\",\"size\":{\"w\":64,\"h\":32},"
        "\"scale\":1,\"frames\":[{\"filename\":\"a\"," +
        frame + "}]},{\"image\":\"m-1.png\",\"size\":{\"w\":16,\"h\":8},\"frames\":{\"b\":{" + frame +
        "},\"c\":{}}}],\"meta\":{\"app\":\"p\",\"version\":\"3\"}}";
    const struct {
        std::string text;
        std::string imageName;
        std::vector<std::string> names;
    } cases[] = {
        {"{\"frames\":{\"a\":{" + frame + "},\"b\":{}},\"meta\":{\"app\":\"x\",\"size\":{\"w\":8,\"h\":9}}}",
         "",
         {"a", "b"}},
        {"{\"frames\":[{\"filename\":\"a\"," + frame +
             "},{\"filename\":\"b\"}],\"meta\":{\"image\":\"s.png\"}}",
         "",
         {"a", "b"}},
        // Every entry's frames, whichever image is asked for (it picks `texture`).
        {multi, "", {"a", "b", "c"}},
        {multi, "dir/M-1.PNG", {"a", "b", "c"}},
        {multi, "none.png", {"a", "b", "c"}},
        // White space of every kind, anywhere between tokens; a byte-order mark first.
        {"\xef\xbb\xbf \r\n\t{ \"frames\" :\r\n [\t{ \"filename\" : \"a\" , \"frame\" : { \"x\" : -1 } } ,"
         "\n        {\"filename\":\"b\"}\n]\n}\r\n\t ",
         "",
         {"a", "b"}},
        {"{\n" + std::string(21, ' ') + "\"frames\":\t" + std::string(9, ' ') + "[\n \t" +
             std::string(16, ' ') + "{\"filename\":\"a\"}" + std::string(7, ' ') + "]}" +
             std::string(15, ' '),
         "",
         {"a"}},
        // Duplicate frames and duplicate fields, in the file's order; the later field
        // wins; a second "frames" adds its frames to the first's.
        {"{\"frames\":{\"s\":{\"frame\":{\"x\":1,\"x\":2}},\"s\":{},\"frames\":{}},\"frames\":{\"t\":{}}}",
         "",
         {"s", "s", "frames", "t"}},
        {"{\"frames\":{\"s\":{\"rotated\":true,\"rotated\":false},\"z\":{},\"s\":{}}}", "", {"s", "z", "s"}},
        // Entries that are no objects; unknown members with values of every kind.
        {"{\"x\":[1,-2.5e3,\"s\",true,false,null,{},[]],\"frames\":[1,null,{\"filename\":\"f\",\"u\":[{}]},"
         "\"x\",[]]}",
         "",
         {"f"}},
        // No frames: read all the same.
        {"{}", "", {}},
        {"[]", "", {}},
        {"  5 ", "", {}},
        {"\"frames\"", "", {}},
        {"null", "", {}},
        {"{\"frames\":7}", "", {}},
        // Nesting up to the bound; a frame name of the longest length.
        {"{\"frames\":{\"a\":{\"pivot\":" + Nested(61) + "}}}", "", {"a"}},
        {Nested(64), "", {}},
        {"{\"frames\":[{\"filename\":\"" + std::string(4096, 'n') + "\"}]}", "", {std::string(4096, 'n')}},
    };
    for (const auto& c : cases) {
        const JsonResult r = OnePass(c.text, c.imageName);
        EXPECT_EQ(r.status, JsonResult::Read) << c.text;
        EXPECT_EQ(Names(r), c.names) << c.text;
    }
}

TEST(JsonOnePass, DecodesStringsAsTheLibraryDoes)
{
    const struct {
        const char* json;  // a string's body as written between its quotes
        std::string text;  // its UTF-8 text
    } cases[] = {
        {"plain/name_01.png", "plain/name_01.png"},
        {"", ""},
        {"a\\tb\\nc\\rd", "a\tb\nc\rd"},
        {"\\\"\\\\\\/\\b\\f", "\"\\/\b\f"},
        {"\\u0041\\u00e9\\u4E2D", "A\xc3\xa9\xe4\xb8\xad"},
        {"\\ud83d\\ude00 and \\uD800\\uDC00", "\xf0\x9f\x98\x80 and \xf0\x90\x80\x80"},
        {"\\udbff\\udfff", "\xf4\x8f\xbf\xbf"},
        {"nul\\u0000inside", std::string("nul\0inside", 10)},
        {"\xc2\x80 \xdf\xbf \xe0\xa0\x80 \xed\x9f\xbf \xee\x80\x80 \xef\xbf\xbf",
         "\xc2\x80 \xdf\xbf \xe0\xa0\x80 \xed\x9f\xbf \xee\x80\x80 \xef\xbf\xbf"},
        {"\xf0\x90\x80\x80 \xf3\xbf\xbf\xbf \xf4\x8f\xbf\xbf",
         "\xf0\x90\x80\x80 \xf3\xbf\xbf\xbf \xf4\x8f\xbf\xbf"},
        {"\x7f~ ", "\x7f~ "},
        // Escapes and raw UTF-8 together, and long runs on both sides of them.
        {"0123456789abcdef\\n\xe8\xa7\x92\xe8\x89\xb2/\xe5\x89\x91.png0123456789abcdef\\t",
         "0123456789abcdef\n\xe8\xa7\x92\xe8\x89\xb2/\xe5\x89\x91.png0123456789abcdef\t"},
    };
    for (const auto& c : cases) {
        // As a frame's name in both forms (a key, then a value), and as meta's image.
        const std::string hash = std::string("{\"frames\":{\"") + c.json + "\":{}}}";
        const std::string array = std::string("{\"frames\":[{\"filename\":\"") + c.json + "\"}]}";
        const std::string meta = std::string("{\"meta\":{\"image\":\"") + c.json + "\"}}";
        EXPECT_EQ(Names(OnePass(hash)), std::vector<std::string>{c.text}) << c.json;
        EXPECT_EQ(Names(OnePass(array)), std::vector<std::string>{c.text}) << c.json;
        EXPECT_EQ(OnePass(meta).meta.image, c.text) << c.json;
    }
}

TEST(JsonOnePass, CutsAndClampsNumbersAsTheLibraryDoes)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"0", 0},
        {"-0", 0},
        {"7", 7},
        {"-7", -7},
        {"999999999", 999999999},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"9223372036854775807", INT_MAX},
        {"-9223372036854775808", INT_MIN},
        {"18446744073709551615", INT_MAX},
        {"18446744073709551616", INT_MAX},
        {"-99999999999999999999999999", INT_MIN},
        {"12.9", 12},
        {"-12.9", -12},
        {"-0.5", 0},
        {"0.999998", 0},
        {"2147483646.999998", 2147483646},
        {"-2147483648.5", INT_MIN},
        {"1e2", 100},
        {"1E+0", 1},
        {"2.5E1", 25},
        {"-1.5e+1", -15},
        {"5e-1", 0},
        {"12345e-2", 123},
        {"0.00012345e5", 12},
        {"1.5e9", 1500000000},
        {"2.147483647e9", INT_MAX},
        {"1e10", INT_MAX},
        {"-1e10", INT_MIN},
        {"1e300", INT_MAX},
        {"1e400", INT_MAX},  // no double holds it
        {"-1e400", INT_MIN},
        {"123456789e999999999999", INT_MAX},
        {"1e-400", 0},
        {"-1e-400", 0},
        {"0e999999", 0},
        {"0.0000e99999", 0},
        {"0.000000000000000000000000001e27", 1},
    };
    for (const auto& c : cases) {
        // The number stands first; the rest of the document must still be read.
        const std::string text = std::string("{\"frames\":[{\"filename\":\"n\",\"frame\":{\"x\":") + c.text +
                                 ",\"y\":1}},{\"filename\":\"after\",\"frame\":{\"w\":" + c.text + "}}]}";
        const JsonResult r = OnePass(text);
        ASSERT_EQ(r.descriptor.sprites.size(), 2u) << c.text;
        EXPECT_EQ(r.descriptor.sprites[0].x, c.value) << c.text;
        EXPECT_EQ(r.descriptor.sprites[0].y, 1) << c.text;
        EXPECT_EQ(r.descriptor.sprites[1].w, c.value) << c.text;
    }
}

TEST(JsonOnePass, DeclinesWhatItDoesNotReadExactlySo)
{
    const std::string good = "{\"frames\":{\"a\":{\"frame\":{\"x\":1,\"y\":2}}}}";
    const struct {
        std::string text;
        JsonResult::Status library;  // what the library's reading makes of it
    } cases[] = {
        // Truncated anywhere.
        {"", JsonResult::NotJson},
        {" \n", JsonResult::NotJson},
        {good.substr(0, good.size() - 1), JsonResult::NotJson},
        {good.substr(0, 12), JsonResult::NotJson},
        {good.substr(0, 14), JsonResult::NotJson},
        {"{\"frames\":{\"a\":{\"frame\":{\"x\":1", JsonResult::NotJson},
        {"{\"frames\":{\"a\\u00", JsonResult::NotJson},
        {"{\"frames\":{\"a\\", JsonResult::NotJson},
        {"[tru", JsonResult::NotJson},
        {"\xef\xbb", JsonResult::NotJson},
        // Malformed structure or tokens.
        {good + " x", JsonResult::NotJson},
        {good + good, JsonResult::NotJson},
        {"{\"frames\":[{},]}", JsonResult::NotJson},
        {"{\"frames\":{,}}", JsonResult::NotJson},
        {"{\"frames\" {}}", JsonResult::NotJson},
        {"{\"frames\":{}]", JsonResult::NotJson},
        {"[1}", JsonResult::NotJson},
        {"{'frames':{}}", JsonResult::NotJson},
        {"{frames:{}}", JsonResult::NotJson},
        {"[True]", JsonResult::NotJson},
        {"[nul]", JsonResult::NotJson},
        {"[truex]", JsonResult::NotJson},
        {"NaN", JsonResult::NotJson},
        {"[1] /* comment */", JsonResult::NotJson},
        {std::string("[1]\0", 4), JsonResult::Read},  // the library ends its input at a NUL byte
        {std::string("[1]\0x", 5), JsonResult::Read},
        {std::string("[1,\0]", 5), JsonResult::NotJson},
        {"\xef\xbb\xbe[]", JsonResult::NotJson},
        {"[]\xef\xbb\xbf", JsonResult::NotJson},
        // Malformed numbers.
        {"[01]", JsonResult::NotJson},
        {"[-01]", JsonResult::NotJson},
        {"[1.]", JsonResult::NotJson},
        {"[.5]", JsonResult::NotJson},
        {"[+1]", JsonResult::NotJson},
        {"[-]", JsonResult::NotJson},
        {"[1e]", JsonResult::NotJson},
        {"[1e+]", JsonResult::NotJson},
        {"[1.5.3]", JsonResult::NotJson},
        {"[0x10]", JsonResult::NotJson},
        {"[1e999.5]", JsonResult::NotJson},
        // Malformed strings.
        {"[\"a\tb\"]", JsonResult::NotJson},
        {"[\"a\nb\"]", JsonResult::NotJson},
        {"[\"\\x\"]", JsonResult::NotJson},
        {"[\"\\u12g4\"]", JsonResult::NotJson},
        {"[\"\\udc00\"]", JsonResult::NotJson},
        {"[\"\\ud800\"]", JsonResult::NotJson},
        {"[\"\\ud800x\"]", JsonResult::NotJson},
        {"[\"\\ud800\\u0041\"]", JsonResult::NotJson},
        {"[\"\\ud800\\ud800\"]", JsonResult::NotJson},
        {"[\"\xff\"]", JsonResult::NotJson},
        {"[\"\x80\"]", JsonResult::NotJson},
        {"[\"\xc0\x80\"]", JsonResult::NotJson},          // overlong
        {"[\"\xc3\"]", JsonResult::NotJson},              // cut short
        {"[\"\xe0\x9f\xbf\"]", JsonResult::NotJson},      // overlong
        {"[\"\xed\xa0\x80\"]", JsonResult::NotJson},      // a surrogate
        {"[\"\xf0\x8f\xbf\xbf\"]", JsonResult::NotJson},  // overlong
        {"[\"\xf4\x90\x80\x80\"]", JsonResult::NotJson},  // beyond U+10FFFF
        {"[\"\xe4\xb8\"]", JsonResult::NotJson},
        {"[\"a\xe4\"", JsonResult::NotJson},
        {"[\xc3\xa9]", JsonResult::NotJson},  // outside a string
        // Beyond the bounds.
        {Nested(65), JsonResult::Refused},
        {"{\"frames\":{\"a\":{\"pivot\":" + Nested(62) + "}}}", JsonResult::Refused},
        {"{\"frames\":{\"" + std::string(4097, 'n') + "\":{}}}", JsonResult::Refused},
        {"{\"frames\":[{\"filename\":\"" + std::string(4097, 'n') + "\"}]}", JsonResult::Refused},
        // Numbers whose integer part a double's rounding may carry up.
        {"[0.9999999999999999999]", JsonResult::Read},   // the library makes it 1
        {"[2.99999999999999999999]", JsonResult::Read},  // ... 3
        {"[-7.9999995]", JsonResult::Read},
        {"[9999999e-7]", JsonResult::Read},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ReadJsonInOnePass(c.text.data(), c.text.size()).has_value()) << c.text;
        const JsonResult library = ReadJsonWithLibrary(c.text.data(), c.text.size());
        EXPECT_EQ(library.status, c.library) << c.text << ": " << library.reason;
        ExpectSameResult(ReadJsonDescriptor(c.text.data(), c.text.size()), library, c.text);
    }
}

TEST(JsonOnePass, RoundingCarriesAsTheLibraryDoes)
{
    // Where the library's double rounds the value up to the next integer, the
    // public reader (which the scanner leaves to the library there) says so.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"0.9999999999999999999", 1},
        {"2.99999999999999999999", 3},
        {"-2.99999999999999999999", -3},
        {"0.9999999", 0},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("{\"frames\":[{\"frame\":{\"x\":") + c.text + "}}]}";
        const JsonResult r = ReadJsonDescriptor(text.data(), text.size());
        ASSERT_EQ(r.descriptor.sprites.size(), 1u) << c.text;
        EXPECT_EQ(r.descriptor.sprites[0].x, c.value) << c.text;
    }
}

}  // namespace
