// The JSON descriptor reader on small documents written here: its forms, the order
// and multiplicity of frames, numbers, fields of the wrong type, malformed input and
// its bounds.
#include "formats/jsonreader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/unit/formats/jsontest.h"

namespace {

// A frame body with the given rectangle, as the packers write it.
std::string Rect(int x, int y, int w, int h)
{
    // The result is one member without the braces of the frame object, so callers wrap it and join
    // further members with commas. Rect(1, 2, 3, 4) gives "frame":{"x":1,"y":2,"w":3,"h":4}. A
    // negative argument comes out with its minus sign, which is still a valid JSON number.
    return "\"frame\":{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           ",\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) + "}";
}

TEST(JsonReader, HashAndArrayFormsGiveTheSameRecords)
{
    // The two size objects feed one trim: sourceSize gives the 20 and 30, spriteSourceSize the
    // offset 5 and 6. The w and h of spriteSourceSize do not appear in the expected record.
    const std::string frameA =
        Rect(1, 2, 3, 4) +
        ",\"rotated\":true,\"trimmed\":true,"
        "\"spriteSourceSize\":{\"x\":5,\"y\":6,\"w\":3,\"h\":4},\"sourceSize\":{\"w\":20,\"h\":30}";
    // An explicit "rotated":false must give the same record as leaving the member out, so the
    // expected sprite below names no rotation.
    const std::string frameB = Rect(10, 20, 30, 40) + ",\"rotated\":false";
    const std::string hash = "{\"frames\":{\"a.png\":{" + frameA + "},\"b\":{" + frameB + "}},\"meta\":{}}";
    // The name stands first in one entry and last in the other, because JSON members have no fixed
    // order. A reader that needs the name before the other fields would fail on the second entry.
    const std::string array = "{\"frames\":[{\"filename\":\"a.png\"," + frameA + "},{" + frameB +
                              ",\"filename\":\"b\"}],\"meta\":{}}";
    const std::vector<Sprite> want = {MakeSprite("a.png", 1, 2, 3, 4, true, Trim(20, 30, 5, 6)),
                                      MakeSprite("b", 10, 20, 30, 40)};
    for (const std::string& text : {hash, array}) {
        const JsonResult r = ReadJson(text);
        // ASSERT leaves the whole test, not only this round of the loop, since the checks below
        // mean nothing when the text was not read. The streamed reason shows why the reader
        // stopped.
        ASSERT_EQ(r.status, JsonResult::Read) << r.reason;
        EXPECT_TRUE(r.hasFrames);
        EXPECT_EQ(r.descriptor.reader, DescriptorReader::Json);
        EXPECT_EQ(r.descriptor.format, 0);
        EXPECT_FALSE(r.descriptor.lastIsPseudoRecord);
        EXPECT_EQ(r.descriptor.sprites, want) << text;
        // -1 stands for records that come from the root's "frames" and not from an entry of
        // "textures".
        EXPECT_EQ(r.texture, -1);
        EXPECT_TRUE(r.images.empty());
    }
}

// The x of each rectangle serves as a serial number, counting up in the order of the text. Two
// frames share a name but carry 2 and 4, so a merged, dropped or swapped duplicate shows up in the
// comparison.
TEST(JsonReader, FramesKeepTheFileOrderAndTheirDuplicates)
{
    // A reader that builds a tree would sort these names and keep one "same".
    const JsonResult hash =
        ReadJson("{\"frames\":{\"zeta\":{" + Rect(1, 0, 1, 1) + "},\"same\":{" + Rect(2, 0, 1, 1) +
                 "},\"alpha\":{" + Rect(3, 0, 1, 1) + "},\"same\":{" + Rect(4, 0, 1, 1) + "}}}");
    ASSERT_EQ(hash.status, JsonResult::Read) << hash.reason;
    EXPECT_EQ(hash.descriptor.sprites,
              (std::vector<Sprite>{MakeSprite("zeta", 1, 0, 1, 1), MakeSprite("same", 2, 0, 1, 1),
                                   MakeSprite("alpha", 3, 0, 1, 1), MakeSprite("same", 4, 0, 1, 1)}));

    // In the array form the duplicates are neighbours and the names run against the alphabet, so
    // both sorting and dropping repeats would change the result.
    const JsonResult array =
        ReadJson("{\"frames\":[{\"filename\":\"b\"," + Rect(1, 0, 1, 1) + "},{\"filename\":\"b\"," +
                 Rect(2, 0, 1, 1) + "},{\"filename\":\"a\"," + Rect(3, 0, 1, 1) + "}]}");
    ASSERT_EQ(array.status, JsonResult::Read) << array.reason;
    EXPECT_EQ(array.descriptor.sprites,
              (std::vector<Sprite>{MakeSprite("b", 1, 0, 1, 1), MakeSprite("b", 2, 0, 1, 1),
                                   MakeSprite("a", 3, 0, 1, 1)}));
}

// The exponent is applied first, then the fraction is dropped, then the result is held to the
// range of int. So 2.5E1 is 25, 5e-1 is 0.5 and gives 0, and 2147483647.9 is cut to INT_MAX before
// any clamping is needed, while 3000000000 has to be clamped.
TEST(JsonReader, NumbersAreCutToTheirIntegerPartAndClamped)
{
    // The last rows separate size of exponent from size of value. An exponent of 999999999999 does
    // not fit 32 bits itself and must still clamp, 1e-400 is too small for a double and gives 0,
    // and a zero mantissa stays 0 however large its exponent.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12},
        {"0", 0},
        {"-7", -7},
        {"12.9", 12},
        {"-12.9", -12},  // toward zero, not down
        {"-0.5", 0},
        {"0.99999", 0},
        {"1e2", 100},
        {"2.5E1", 25},
        {"-1.5e+1", -15},
        {"5e-1", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483647.9", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483649", INT_MIN},
        {"3000000000", INT_MAX},
        {"-3000000000", INT_MIN},
        {"9223372036854775807", INT_MAX},
        {"18446744073709551615", INT_MAX},        // only unsigned 64 bits hold it
        {"99999999999999999999999999", INT_MAX},  // no 64-bit integer holds it
        {"-99999999999999999999999999", INT_MIN},
        {"1e300", INT_MAX},
        {"1e400", INT_MAX},  // no double holds it either
        {"-1e400", INT_MIN},
        {"123456789e999999999999", INT_MAX},
        {"1e-400", 0},
        {"0.0000e99999", 0},
    };
    for (const auto& c : cases) {
        // The number stands first; the rest of the document must still be read.
        const std::string text = std::string("{\"frames\":[{\"filename\":\"n\",\"frame\":{\"x\":") + c.text +
                                 ",\"y\":1,\"w\":2,\"h\":3}},{\"filename\":\"after\"," + Rect(4, 5, 6, 7) +
                                 "}]}";
        const JsonResult r = ReadJson(text);
        ASSERT_EQ(r.status, JsonResult::Read) << c.text << ": " << r.reason;
        // Comparing the whole list also proves that the number ended where it should: y, w and h
        // of the same frame and the complete second frame have to come out right behind it.
        EXPECT_EQ(r.descriptor.sprites,
                  (std::vector<Sprite>{MakeSprite("n", c.value, 1, 2, 3), MakeSprite("after", 4, 5, 6, 7)}))
            << c.text;
    }
}

TEST(JsonReader, NumbersTooLargeForADoubleLeaveStringsAndOtherValuesAlone)
{
    // Digits in names and strings look like numbers but are none; a huge number
    // elsewhere in the document (here in meta) must not change them.
    const std::string text =
        "{\"frames\":{\"1e999\":{" + Rect(-1, 2, 3, 4) +
        ",\"pivot\":{\"x\":-5e999}},\"q\\\"9e999\\\\\":{\"frame\":{\"x\":1e999,\"y\":-1e999,\"w\":1E+400,"
        "\"h\":"
        "0.5}}},\"meta\":{\"app\":\"x 7e999\",\"scale\":1e999,\"size\":{\"w\":12,\"h\":34}}}";
    const JsonResult r = ReadJson(text);
    ASSERT_EQ(r.status, JsonResult::Read) << r.reason;
    EXPECT_EQ(r.descriptor.sprites,
              (std::vector<Sprite>{MakeSprite("1e999", -1, 2, 3, 4),
                                   MakeSprite("q\"9e999\\", INT_MAX, INT_MIN, INT_MAX, 0)}));
    EXPECT_EQ(r.app, "x 7e999");
    // The size follows the huge "scale" in meta, so it is present only if reading went on past
    // that number.
    EXPECT_TRUE(r.meta.hasSize);
    EXPECT_EQ(r.meta.w, 12);
    EXPECT_EQ(r.meta.h, 34);
}

TEST(JsonReader, MalformedDocumentsAreNotJson)
{
    // The cases below are built from this one valid document, so each of them fails only through
    // what was cut off or added.
    const std::string good = "{\"frames\":{\"a\":{" + Rect(1, 2, 3, 4) + "}}}";
    // Cutting after 20 characters ends inside the key "frame", just behind its "fra", whereas
    // dropping the last character loses only the root's closing brace. Single quotes, a leading
    // zero, a trailing comma and NaN are accepted by some lenient parsers but are not in the JSON
    // grammar.
    const std::string cases[] = {
        "",
        "   \n",
        good.substr(0, good.size() - 1),  // truncated
        good.substr(0, 20),
        good + " x",                                   // trailing garbage
        good + good,                                   // two documents
        "{\"frames\":[{" + Rect(1, 2, 3, 4) + "},]}",  // trailing comma
        "{'frames':{}}",
        "{\"frames\":{\"a\":{\"frame\":{\"x\":01}}}}",
        "{\"frames\":{\"a\":{\"frame\":{\"x\":1e999.5}}}}",  // malformed and huge: still malformed
        "{\"frames\":{\"a\":{\"frame\":{\"x\":1e999}}}",     // huge, then truncated
        "{\"frames\":{\"a\tb\":{}}}",                        // raw control character in a string
        "{\"frames\":{\"\xff\":{}}}",                        // not UTF-8
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n",
        "NaN",
    };
    for (const std::string& text : cases) {
        const JsonResult r = ReadJson(text);
        EXPECT_EQ(r.status, JsonResult::NotJson) << text;
        EXPECT_FALSE(r.reason.empty()) << text;
        // Several cases hold a complete frame before the error, such as the valid document
        // followed by x. The records found up to that point must not be handed out with a failed
        // status.
        EXPECT_TRUE(r.descriptor.sprites.empty()) << text;
    }
    // The reason says where.
    EXPECT_NE(ReadJson(good + " x").reason.find("line 1"), std::string::npos) << ReadJson(good + " x").reason;
}

TEST(JsonReader, FieldsOfTheWrongTypeAreIgnored)
{
    // A field of the wrong type counts as absent and does not spoil its neighbours: "x":"5","y":6
    // gives 0 and 6. A trim needs both size objects, so an array or null in place of either one
    // leaves the sprite untrimmed, while a bad number inside an object only makes that number 0.
    // Repeated objects are not merged: after the second "frame" x and y are 0, not the earlier 1
    // and 2.
    const struct {
        const char* frame;  // the members of one frame of the array form
        Sprite want;
    } cases[] = {
        {"\"filename\":\"a\",\"frame\":\"{{1,2},{3,4}}\"", MakeSprite("a", 0, 0, 0, 0)},
        {"\"filename\":\"a\",\"frame\":[1,2,3,4]", MakeSprite("a", 0, 0, 0, 0)},
        {"\"filename\":\"a\",\"frame\":{\"x\":\"5\",\"y\":6,\"w\":true,\"h\":null}",
         MakeSprite("a", 0, 6, 0, 0)},
        {"\"filename\":\"a\",\"frame\":{\"x\":{\"v\":5},\"y\":[6],\"w\":7,\"h\":8}",
         MakeSprite("a", 0, 0, 7, 8)},
        {"\"filename\":\"a\",\"rotated\":1", MakeSprite("a", 0, 0, 0, 0)},
        {"\"filename\":\"a\",\"rotated\":\"true\"", MakeSprite("a", 0, 0, 0, 0)},
        {"\"filename\":7", MakeSprite("", 0, 0, 0, 0)},
        {"\"filename\":[\"a\"]", MakeSprite("", 0, 0, 0, 0)},
        {"\"filename\":\"a\",\"spriteSourceSize\":[1,2],\"sourceSize\":{\"w\":5,\"h\":6}",
         MakeSprite("a", 0, 0, 0, 0)},
        {"\"filename\":\"a\",\"spriteSourceSize\":{\"x\":1,\"y\":2},\"sourceSize\":null",
         MakeSprite("a", 0, 0, 0, 0)},
        {"\"filename\":\"a\",\"spriteSourceSize\":{\"x\":\"1\",\"y\":2},\"sourceSize\":{\"w\":5,\"h\":false}",
         MakeSprite("a", 0, 0, 0, 0, false, Trim(5, 0, 0, 2))},
        // A frame without "frame" is still a record; the other fields are read.
        {"\"filename\":\"a\",\"rotated\":true,\"spriteSourceSize\":{\"x\":-3,\"y\":-4},\"sourceSize\":{\"w\":"
         "9,\"h\":8}",
         MakeSprite("a", 0, 0, 0, 0, true, Trim(9, 8, -3, -4))},
        // Members in any order; unknown ones (with nested values) skipped.
        {"\"sourceSize\":{\"w\":9,\"h\":8},\"vertices\":[[1,2],[3,{\"x\":[4]}]],\"rotated\":true,\"frame\":{"
         "\"h\":4,"
         "\"w\":3,\"y\":2,\"x\":1,\"z\":99},\"spriteSourceSize\":{\"w\":3,\"h\":4,\"x\":0,\"y\":1},"
         "\"filename\":\"a\"",
         MakeSprite("a", 1, 2, 3, 4, true, Trim(9, 8, 0, 1))},
        // A later member of the same key replaces the earlier one.
        {"\"filename\":\"a\",\"filename\":\"b\",\"frame\":{\"x\":1,\"y\":2},\"frame\":{\"w\":3,\"h\":4}",
         MakeSprite("b", 0, 0, 3, 4)},
    };
    for (const auto& c : cases) {
        // Each row becomes the only entry of the array, so comparing with a list of one also shows
        // that no record was lost or added.
        const JsonResult r = ReadJson(std::string("{\"frames\":[{") + c.frame + "}]}");
        ASSERT_EQ(r.status, JsonResult::Read) << c.frame << ": " << r.reason;
        EXPECT_EQ(r.descriptor.sprites, std::vector<Sprite>{c.want}) << c.frame;
    }
}

TEST(JsonReader, EntriesOfFramesThatAreNoObjectsAreNoRecords)
{
    // Seven entries give two records, one for each object that stands directly in the array, even
    // the one without members. The object named "deep" sits one array further down and must not be
    // taken for a frame.
    const JsonResult array =
        ReadJson("{\"frames\":[1,\"a\",null,[{\"filename\":\"deep\"}],{\"filename\":\"f\"},true,{}]}");
    ASSERT_EQ(array.status, JsonResult::Read) << array.reason;
    EXPECT_EQ(array.descriptor.sprites,
              (std::vector<Sprite>{MakeSprite("f", 0, 0, 0, 0), MakeSprite("", 0, 0, 0, 0)}));

    // In the hash form the key alone makes no record: of five members only "f" has an object as
    // its value.
    const JsonResult hash = ReadJson("{\"frames\":{\"n\":1,\"s\":\"x\",\"a\":[],\"f\":{},\"z\":null}}");
    ASSERT_EQ(hash.status, JsonResult::Read) << hash.reason;
    EXPECT_EQ(hash.descriptor.sprites, std::vector<Sprite>{MakeSprite("f", 0, 0, 0, 0)});
}

TEST(JsonReader, NamesKeepTabsLineFeedsAndOtherEscapes)
{
    const JsonResult r = ReadJson(
        "{\"frames\":{\"a\\tb\":{},\"c\\nd\\r\":{},\"\\u00e9\\u4e2d\\ud83d\\ude00\":{},\"\\\"\\\\\\/\":{},"
        "\"\xe6\x96\x87 x\":{}}}");
    ASSERT_EQ(r.status, JsonResult::Read) << r.reason;
    std::vector<std::string> names;
    for (const Sprite& s : r.descriptor.sprites) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a\tb", "c\nd\r", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80",
                                               "\"\\/", "\xe6\x96\x87 x"}));
}

TEST(JsonReader, DocumentsWithoutFramesAreReadButHaveNone)
{
    // The status is Read in every row, since being valid JSON and having frames are separate
    // answers. The flag depends on the type and not on the content: an empty "frames" object or
    // array sets it and a string or number does not, while "textures" has to be an array.
    const struct {
        const char* text;
        bool hasFrames;
    } cases[] = {
        {"{}", false},
        {"[]", false},
        {"5", false},
        {"\"frames\"", false},
        {"[{\"frames\":{\"a\":{}}}]", false},           // not the root's
        {"{\"meta\":{\"frames\":{\"a\":{}}}}", false},  // not the root's
        {"{\"frames\":\"a\"}", false},
        {"{\"frames\":7}", false},
        {"{\"textures\":{}}", false},
        {"{\"frames\":{}}", true},
        {"{\"frames\":[]}", true},
        {"{\"textures\":[]}", true},
        {"\xef\xbb\xbf{\"frames\":[]}", true},  // byte-order mark
    };
    for (const auto& c : cases) {
        const JsonResult r = ReadJson(c.text);
        ASSERT_EQ(r.status, JsonResult::Read) << c.text << ": " << r.reason;
        EXPECT_EQ(r.hasFrames, c.hasFrames) << c.text;
        EXPECT_TRUE(r.descriptor.sprites.empty()) << c.text;
    }
}

TEST(JsonReader, MetaIsKept)
{
    // Here meta stands before "frames", so nothing may depend on the frames being read first.
    const JsonResult r = ReadJson(
        "{\"meta\":{\"app\":\"packer\",\"version\":\"1.2\",\"image\":\"dir/"
        "sheet.png\",\"format\":\"RGBA8888\","
        "\"size\":{\"w\":256.7,\"h\":128},\"scale\":\"1\",\"related_multi_packs\":[\"x.json\"]},\"frames\":{}"
        "}");
    ASSERT_EQ(r.status, JsonResult::Read) << r.reason;
    EXPECT_EQ(r.app, "packer");
    EXPECT_EQ(r.version, "1.2");
    EXPECT_EQ(r.pixelFormat, "RGBA8888");
    EXPECT_EQ(r.meta.image, "dir/sheet.png");
    EXPECT_TRUE(r.meta.hasSize);
    // Sizes follow the same rule as frame numbers: 256.7 is cut to 256.
    EXPECT_EQ(r.meta.w, 256);
    EXPECT_EQ(r.meta.h, 128);
    // With no "textures" to pick from, the sheet takes its image and size from meta.
    EXPECT_EQ(r.sheet.image, "dir/sheet.png");
    EXPECT_EQ(r.sheet.w, 256);

    // A size that is an array does not count as a size, so the flag stays false and does not
    // announce a size of zeros.
    const JsonResult none = ReadJson("{\"frames\":{},\"meta\":{\"size\":[1,2],\"image\":5}}");
    EXPECT_FALSE(none.meta.hasSize);
    EXPECT_EQ(none.meta.image, "");
}

TEST(JsonReader, MultiTextureEntryIsPickedByImageName)
{
    // The second entry gives its image and size after its frames, so records have to be tied to a
    // page whose name is not known yet. The bare 7 is no object and takes no page number, which is
    // why the frame "d" behind it lands on page 2 and not 3.
    const std::string text =
        "{\"textures\":[{\"image\":\"Sheet-0.png\",\"size\":{\"w\":10,\"h\":11},\"frames\":[{\"filename\":"
        "\"a\"," +
        Rect(1, 1, 1, 1) + "}]},{\"frames\":[{\"filename\":\"b\"," + Rect(2, 2, 2, 2) +
        "},{\"filename\":\"c\"}],\"image\":\"pack/sheet-1.png\",\"size\":{\"w\":20,\"h\":21}},7,"
        "{\"frames\":{\"d\":{}}}],\"meta\":{\"app\":\"p\",\"image\":\"ignored.png\"}}";
    // The directory is cut off at either kind of slash and case is ignored, so
    // C:\sheets\SHEET-1.png matches pack/sheet-1.png at index 1. The extension does count: "sheet"
    // alone matches nothing. Without a match the index is -1 and the sheet width 0.
    const struct {
        const char* asked;
        int texture;
        std::vector<std::string> names;
        int sheetW;
    } cases[] = {
        {"", 0, {"a"}, 10},
        {"Sheet-0.png", 0, {"a"}, 10},
        {"sheet-0.PNG", 0, {"a"}, 10},  // letter case does not count
        {"sheet-1.png", 1, {"b", "c"}, 20},
        {"/home/u/pack/sheet-1.png", 1, {"b", "c"}, 20},  // base names are compared
        {"C:\\sheets\\SHEET-1.png", 1, {"b", "c"}, 20},
        {"other/sheet-1.png", 1, {"b", "c"}, 20},
        {"sheet-2.png", -1, {}, 0},  // no entry for it: no page is its
        {"sheet", -1, {}, 0},
        {"ignored.png", -1, {}, 0},  // meta's image names no entry
    };
    for (const auto& c : cases) {
        const JsonResult r = ReadJson(text, c.asked);
        ASSERT_EQ(r.status, JsonResult::Read) << c.asked << ": " << r.reason;
        EXPECT_TRUE(r.hasFrames);
        // The list keeps the names as they are written, with directory and case; only the
        // comparison ignores these.
        EXPECT_EQ(r.images, (std::vector<std::string>{"Sheet-0.png", "pack/sheet-1.png", ""}));
        EXPECT_EQ(r.texture, c.texture) << c.asked;
        // Every entry is a page, in the file's order; the records are every page's.
        EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"Sheet-0.png", 10, 11},
                                                                    {"pack/sheet-1.png", 20, 21},
                                                                    {"", 0, 0}}));
        std::vector<std::string> all, names;
        for (const Sprite& s : r.descriptor.sprites) {
            all.push_back(s.name + "@" + std::to_string(s.page));
            // The caller selects a sheet's records by page. Pages start at 0, so an index of -1
            // selects none, as the rows without a match expect.
            if (s.page == c.texture) names.push_back(s.name);
        }
        EXPECT_EQ(all, (std::vector<std::string>{"a@0", "b@1", "c@1", "d@2"})) << c.asked;
        EXPECT_EQ(names, c.names) << c.asked;
        EXPECT_EQ(r.sheet.w, c.sheetW) << c.asked;
        // The image in meta stays what the document says, whichever entry the sheet is taken from.
        EXPECT_EQ(r.meta.image, "ignored.png");
    }
}

TEST(JsonReader, RootFramesComeBeforeTextures)
{
    // The asked name fits the entry in "textures", which also comes first in the text, and still
    // only the root's frame is reported. So the choice cannot be settled before the whole root has
    // been seen. The entry's image is listed all the same.
    const JsonResult r = ReadJson(
        "{\"textures\":[{\"image\":\"t.png\",\"frames\":[{\"filename\":\"t\"}]}],"
        "\"frames\":{\"root\":{}}}",
        "t.png");
    ASSERT_EQ(r.status, JsonResult::Read) << r.reason;
    EXPECT_EQ(r.descriptor.sprites, std::vector<Sprite>{MakeSprite("root", 0, 0, 0, 0)});
    EXPECT_EQ(r.texture, -1);
    EXPECT_EQ(r.images, std::vector<std::string>{"t.png"});
}

std::string Nested(size_t depth)
{
    // A depth of 3 gives [[[]]]; the innermost empty array counts as a level.
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonReader, NestingIsBounded)
{
    // 64 is the last depth that is read. One level more is still well-formed JSON, hence Refused
    // and not NotJson, and the reason names the limit.
    EXPECT_EQ(ReadJson(Nested(64)).status, JsonResult::Read);
    const JsonResult deep = ReadJson(Nested(65));
    EXPECT_EQ(deep.status, JsonResult::Refused);
    EXPECT_NE(deep.reason.find("64"), std::string::npos) << deep.reason;
    // Deep inside a frame, and far deeper than the bound.
    const JsonResult inFrame =
        ReadJson("{\"frames\":{\"a\":{\"pivot\":" + Nested(100000) + "}},\"meta\":{}}");
    EXPECT_EQ(inFrame.status, JsonResult::Refused);
    EXPECT_TRUE(inFrame.descriptor.sprites.empty());
    // Nesting that is left does not count.
    std::string wide = "[";
    // Each element reaches depth 61, the outer array plus 60. A counter that is not lowered at
    // closing brackets would stand at 121 within the second element and refuse the text.
    for (int i = 0; i < 1000; ++i) wide += Nested(60) + ",";
    EXPECT_EQ(ReadJson(wide + "0]").status, JsonResult::Read);
}

TEST(JsonReader, NamesAreBounded)
{
    const std::string longest(4096, 'n');
    const std::string tooLong(4097, 'n');
    // The two lengths lie on either side of the limit, and both forms are tried because a name
    // arrives as a key in one and as a string value in the other.
    for (const std::string& name : {longest, tooLong}) {
        for (const std::string& text :
             {"{\"frames\":{\"" + name + "\":{}}}", "{\"frames\":[{\"filename\":\"" + name + "\"}]}"}) {
            const JsonResult r = ReadJson(text);
            if (name.size() == 4096) {
                ASSERT_EQ(r.status, JsonResult::Read) << r.reason;
                // This has to be an ASSERT, because the next line takes element 0.
                ASSERT_EQ(r.descriptor.sprites.size(), 1u);
                EXPECT_EQ(r.descriptor.sprites[0].name, name);
            } else {
                EXPECT_EQ(r.status, JsonResult::Refused);
                // The reason gives the length that was found, 4097, and not only the limit.
                EXPECT_NE(r.reason.find("4097"), std::string::npos) << r.reason;
            }
        }
    }
    // Strings that are no frame names are not bounded this way (an image may be
    // given inline, as a long data address).
    const JsonResult image =
        ReadJson("{\"frames\":{},\"meta\":{\"image\":\"" + std::string(100000, 'd') + "\"}}");
    EXPECT_EQ(image.status, JsonResult::Read);
    EXPECT_EQ(image.meta.image.size(), 100000u);
}

TEST(JsonReader, InputBeyondOneGibibyteIsRefusedUnread)
{
    // The size alone decides: the reader refuses before it reads a byte.
    const char text[] = "{}";
    // The array holds 3 bytes while the size passed is 1073741825, so this call relies on the size
    // check coming before any access to the text. The cast makes the shift happen in size_t.
    const JsonResult r = ReadJsonDescriptor(text, (size_t(1) << 30) + 1);
    EXPECT_EQ(r.status, JsonResult::Refused);
    EXPECT_FALSE(r.reason.empty());
}

}  // namespace
