// The reader by keys on small descriptors, each showing one case.
#include "plist/plistkeys.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/unit/plist/descriptor.h"
#include "tests/unit/plist/plistwriter.h"
#include "tests/unit/plist/spritetest.h"

namespace {

// The length is passed along, so the zero bytes in UTF-16 input do not end the text early.
PlistKeysResult Read(const std::string& bytes)
{
    return ReadPlistKeys(bytes.data(), bytes.size());
}

// Reads bytes that must be a property list; returns its sprites.
std::vector<Sprite> Sprites(const std::string& bytes)
{
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    // After a failure the caller still gets whatever sprites there are, so callers check the size
    // before indexing.
    const PlistKeysResult r = Read(bytes);
    EXPECT_EQ(r.status, PlistKeysResult::Read) << r.reason;
    EXPECT_EQ(r.reason, "");
    EXPECT_EQ(r.descriptor.reader, DescriptorReader::PlistKeys);
    EXPECT_FALSE(r.descriptor.lastIsPseudoRecord);
    return r.descriptor.sprites;
}

// The frames of tests/fixtures/plist/format2.plist, as entries to write in other layouts.
std::vector<plistwriter::Frame> Format2Frames()
{
    // Only r.png has a sourceColorRect, so the two frames cover both ways of finding the trim's
    // left and top: from the rectangle, and from the offset. The values must stay the same as in
    // the fixture, because both are compared with Format2Sprites.
    return {
        {"r.png",
         {{"frame", "<string>{{2,3},{20,10}}</string>"},
          {"offset", "<string>{3,3}</string>"},
          {"rotated", "<true/>"},
          {"sourceColorRect", "<string>{{5,6},{20,10}}</string>"},
          {"sourceSize", "<string>{30,22}</string>"}}},
        {"n.png",
         {{"frame", "<string>{{40,3},{8,9}}</string>"},
          {"offset", "<string>{-1,1.5}</string>"},
          {"rotated", "<false/>"},
          {"sourceSize", "<string>{12,14}</string>"}}},
    };
}

// For r.png the offset alone would give left = (30 - 20) / 2 + 3 = 8 and top = (22 - 10) / 2 - 3 =
// 3. The rectangle says 5 and 6, so the result shows which source was used. The offset's y points
// up, which is why it is subtracted for top. The list is static, so the returned reference stays
// valid.
const std::vector<Sprite>& Format2Sprites()
{
    // r.png: sourceColorRect's origin wins over what the offset gives (8, 3).
    // n.png: left = (12 - 8) / 2 - 1 = 1, top = (14 - 9) / 2 - 1.5 = 1.
    static const std::vector<Sprite> sprites = {
        MakeSprite("r.png", 2, 3, 20, 10, true, Trim(30, 22, 5, 6)),
        MakeSprite("n.png", 40, 3, 8, 9, false, Trim(12, 14, 1, 1)),
    };
    return sprites;
}

TEST(PlistKeys, TheFourFormats)
{
    // b.png has no trim in the expected value, so a frame that states no original size must come
    // out without one and not with zeros. A negative y such as -2 is kept, while a negative
    // original size loses its sign.
    const struct {
        const char* file;
        int format;
        std::vector<Sprite> sprites;
    } cases[] = {
        // No metadata: format 0. Reals are cut; originalHeight -50 counts as 50;
        // left = (36 - 30) / 2 + 2.5 = 5.5 -> 6, top = (50 - 40) / 2 + 1 = 6.
        {"plist/format0.plist",
         0,
         {MakeSprite("a.png", 10, 20, 30, 40, false, Trim(36, 50, 6, 6)), MakeSprite("b.png", 1, -2, 5, 6)}},
        // Format 1 has no rotation, even where a frame says rotated.
        {"plist/format1.plist", 1, {MakeSprite("one.png", 4, 5, 6, 7, false, Trim(10, 11, 3, 4))}},
        {"plist/format2.plist", 2, Format2Sprites()},
        // Format 3: w, h from spriteSize (textureRect's size is written turned);
        // left = (24 - 21) / 2 + 1.5 = 3, top = (33 - 30) / 2 + 0.5 = 2.
        {"plist/format3.plist",
         3,
         {MakeSprite("hero.png", 100, 50, 21, 30, true, Trim(24, 33, 3, 2), {"hero_alias.png", "h2"}),
          MakeSprite("plain.png", 0, 0, 8, 8, false, Trim(8, 8, 0, 0))}},
    };
    for (const auto& c : cases) {
        const PlistKeysResult r = Read(FixtureBytes(c.file));
        // The reason is printed with the failure, so a fixture that does not parse says where it
        // broke.
        ASSERT_EQ(r.status, PlistKeysResult::Read) << c.file << ": " << r.reason;
        EXPECT_TRUE(r.hasFrames) << c.file;
        EXPECT_EQ(r.descriptor.format, c.format) << c.file;
        EXPECT_EQ(r.descriptor.sprites, c.sprites) << c.file;
    }
}

TEST(PlistKeys, NamesWithEntitiesReferencesCdataAndComments)
{
    // The expected names are UTF-8 bytes. Decimal 25991 is hexadecimal 6587, encoded as E6 96 87;
    // the two hexadecimal references after it differ only in letter case and must give the same
    // character.
    const std::vector<std::string> names = {
        "fire&ice.png",   "\xE6\x96\x87\xE4\xB8\xAD\xE4\xB8\xAD.png",  // &#25991;&#x4E2D;&#x4e2d;
        "a<b>\"c\"'.png", "x<y&z.png",
        "comment.png",    "\xE4\xBD\x8D\xE5\x9B\xBE 1.png",
    };
    const std::vector<Sprite> sprites = Sprites(FixtureBytes("plist/names.plist"));
    ASSERT_EQ(sprites.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(sprites[i].name, names[i]);
        // The fixture numbers x from 1 in file order, so this shows that each name stayed with its
        // own frame and that none was dropped or moved.
        EXPECT_EQ(sprites[i].x, int(i) + 1) << names[i];
    }
}

TEST(PlistKeys, OtherLayoutsLineEndsAndEncodingsGiveTheSameSprites)
{
    const std::string file = FixtureBytes("plist/format2.plist");
    std::string crlf, cr, oneLine;
    // Each LF is replaced by CR LF in one copy and by CR in the other. The fixture has to be
    // stored with plain LF: a CR already in it would be kept and doubled in the first copy.
    for (char c : file) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    plistwriter::Layout flat;
    flat.eol = flat.indent = "";
    plistwriter::Layout spaced;
    spaced.eol = "\n\n";
    spaced.indent = "  ";
    // With the metadata first the format is known before the frames, and in the other layouts only
    // after them. The sprites must not depend on that, nor on the order of keys within a frame.
    plistwriter::Layout reordered;
    reordered.metadataFirst = reordered.reverseKeys = true;
    reordered.eol = "\r\n";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"LF", file},
        {"CR LF", crlf},
        {"CR only", cr},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + file},
        {"UTF-16 LE", plistwriter::ToUtf16(file, false)},
        {"UTF-16 BE", plistwriter::ToUtf16(crlf, true)},
        {"one line", plistwriter::Write(Format2Frames(), 2, flat)},
        {"other indentation", plistwriter::Write(Format2Frames(), 2, spaced)},
        {"other key order, metadata first", plistwriter::Write(Format2Frames(), 2, reordered)},
    };
    for (const auto& c : cases) EXPECT_EQ(Sprites(c.bytes), Format2Sprites()) << c.what;
    // Makes sure that the "one line" case really has no line break; otherwise it would only repeat
    // another layout.
    ASSERT_EQ(plistwriter::Write(Format2Frames(), 2, flat).find('\n'), std::string::npos);
}

TEST(PlistKeys, PackingToolLayoutGivesItsFramesWithoutAPseudoRecord)
{
    // The second name is given already escaped, and must come back from the reader as "b&c.png".
    const std::vector<descriptor::Frame> frames = {
        {"a.png", 1, 2, 3, 4, false}, {"b&amp;c.png", 5, 6, 7, 8, true}, {"d.png", 9, 10, 11, 12, false}};
    const std::vector<Sprite> sprites = Sprites(descriptor::Plist(frames));
    // Equal sizes rule out an extra record at the end; Sprites has also checked that
    // lastIsPseudoRecord is false.
    ASSERT_EQ(sprites.size(), frames.size());
    EXPECT_EQ(sprites[1], MakeSprite("b&c.png", 5, 6, 7, 8, true, Trim(7, 8, 0, 0)));
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(sprites[i].x, frames[i].x);
        EXPECT_EQ(sprites[i].h, frames[i].h);
    }
}

TEST(PlistKeys, WellFormedPlistsWithoutFramesAreStillPlists)
{
    // Status and hasFrames answer separate questions: the first whether the text is a property
    // list, the second whether the root dict has a dict under `frames`. An empty frames dict
    // counts, a string or an array does not. Code that needs sprites therefore has to look at
    // hasFrames as well as the status. The root may be <plist> or a bare <dict>.
    const struct {
        const char* doc;
        bool hasFrames;
    } cases[] = {
        {"<plist version=\"1.0\"><dict><key>metadata</key><dict/></dict></plist>", false},
        {"<plist><array><string>x</string></array></plist>", false},
        {"<plist/>", false},
        {"<dict><key>frames</key><string>not a dict</string></dict>", false},
        {"<plist><dict><key>frames</key><dict/></dict></plist>", true},
        // A frames dict below the root dict is not the descriptor's.
        {"<plist><dict><key>other</key><dict><key>frames</key><dict/></dict></dict></plist>", false},
        // The later `frames` counts.
        {"<dict><key>frames</key><dict/><key>frames</key><array/></dict>", false},
    };
    for (const auto& c : cases) {
        const PlistKeysResult r = Read(c.doc);
        EXPECT_EQ(r.status, PlistKeysResult::Read) << c.doc << ": " << r.reason;
        EXPECT_EQ(r.hasFrames, c.hasFrames) << c.doc;
        EXPECT_TRUE(r.descriptor.sprites.empty()) << c.doc;
        // Without a format number in the metadata the descriptor counts as format 0.
        EXPECT_EQ(r.descriptor.format, 0) << c.doc;
    }
}

TEST(PlistKeys, WhatIsNoWellFormedPlistSaysWhy)
{
    const std::string file = FixtureBytes("plist/format2.plist");
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "line 1: no root element"},
        {"JSON", "{\"frames\": {}}", "line 1: text outside the root element"},
        {"HTML", "<html><body/></html>", "line 1: the root element <html> is not <plist> or <dict>"},
        {"unclosed", "<plist>\n<dict>\n<key>frames</key>\n<dict>\n", "line 4: unclosed <dict>"},
        {"crossed tags", "<plist><dict></plist></dict>", "line 1: </plist> does not close <dict> of line 1"},
        {"invalid reference in a name", "<plist><dict><key>frames</key><dict><key>a&#0;.png</key><dict/>",
         "line 1: invalid character reference &#0;"},
        {"lone surrogate reference", "<dict><key>frames</key><dict><key>&#xD800;</key><dict/></dict></dict>",
         "line 1: invalid character reference &#xD800;"},
        {"beyond U+10FFFF", "<dict><key>&#x110000;</key></dict>",
         "line 1: invalid character reference &#x110000;"},
        {"unknown entity", "<dict><key>&eacute;.png</key></dict>", "line 1: unknown entity &eacute;"},
        {"invalid UTF-8 in a name", "<dict>\n<key>\xE9t\xE9.png</key></dict>",
         "line 2: invalid UTF-8 or a character XML does not allow"},
        {"UTF-16 with an unpaired surrogate",
         plistwriter::ToUtf16("<dict/>", false) + std::string("\x00\xD8", 2),
         "byte 16: unpaired UTF-16 surrogate"},
    };
    // In the UTF-16 case the position is a byte offset from 0: two bytes of byte order mark and
    // seven characters of two bytes make 16, where the lone surrogate begins. Its string is built
    // with an explicit length because its first byte is zero.
    for (const auto& c : cases) {
        const PlistKeysResult r = Read(c.bytes);
        EXPECT_EQ(r.status, PlistKeysResult::NotWellFormed) << c.what;
        EXPECT_EQ(r.reason, c.reason) << c.what;
        // A failed read hands out nothing partial, even where a frames dict had been opened before
        // the error.
        EXPECT_FALSE(r.hasFrames) << c.what;
        EXPECT_TRUE(r.descriptor.sprites.empty()) << c.what;
    }
}

TEST(PlistKeys, EveryTruncationOfADescriptorIsNotWellFormed)
{
    const std::string file = FixtureBytes("plist/format2.plist");
    // 8 is the length of "</plist>", so this is the shortest prefix that is a whole document. A
    // line break after the closing tag is not needed, and prefixes that lack only that would read
    // well.
    const size_t complete = file.rfind("</plist>") + 8;
    // If the closing tag were not found, npos + 8 would wrap round to 7 and the loop would test
    // almost nothing; this check stops that.
    ASSERT_GT(complete, 100u);
    for (size_t n = 0; n < complete; ++n) {
        const PlistKeysResult r = ReadPlistKeys(file.data(), n);
        // ASSERT ends the test at the first length that fails, so one fault does not print a
        // message for each of the remaining prefixes.
        ASSERT_EQ(r.status, PlistKeysResult::NotWellFormed) << n << " bytes";
        ASSERT_FALSE(r.reason.empty()) << n << " bytes";
        ASSERT_TRUE(r.descriptor.sprites.empty()) << n << " bytes";
    }
    // The same call with the full length must succeed, which shows that the failures above came
    // from the cut and not from the fixture.
    EXPECT_EQ(ReadPlistKeys(file.data(), complete).status, PlistKeysResult::Read);
}

TEST(PlistKeys, BinaryPlistsAndBoundsAreRefused)
{
    const std::string binary = FixtureBytes("plist/binary.plist");
    // Confirms that the fixture begins with the binary signature, so the case below is refused for
    // that reason.
    ASSERT_EQ(binary.substr(0, 8), "bplist00");

    // One plist and three dicts are open before the loop, and 70 arrays make 74 levels, past the
    // limit of 64. Nothing is closed, yet the expected reason is the depth: the limit has to act
    // while reading, before the missing end tags are noticed.
    std::string deep = "<plist><dict><key>frames</key><dict><key>a</key><dict><key>x</key>";
    for (int i = 0; i < 70; ++i) deep += "<array>";
    // Exactly at the limit of 4096 bytes; one more "k" makes the 4097 that must be refused. Names,
    // aliases and element names are each tried with the longer one.
    const std::string key(4096, 'k');
    const std::string tooLong = key + "k";
    const std::string name = "<dict><key>frames</key><dict><key>" + tooLong + "</key><dict/></dict></dict>";
    const std::string alias =
        "<dict><key>frames</key><dict><key>a</key><dict><key>aliases</key><array><string>" + tooLong +
        "</string></array></dict></dict></dict>";
    const std::string element = "<dict><" + tooLong + "/></dict>";
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"binary", binary, "a binary property list (bplist): only XML property lists are read"},
        {"too deep", deep, "line 1: elements nested deeper than 64 levels"},
        {"too long a name", name, "line 1: a key longer than 4096 bytes"},
        {"too long an alias", alias, "line 1: an alias longer than 4096 bytes"},
        {"too long an element name", element, "line 1: element name longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        const PlistKeysResult r = Read(c.bytes);
        // Refused is kept apart from NotWellFormed: it stands for input the reader will not take
        // on, such as the binary form or a name over the limit, even when the XML itself is
        // correct.
        EXPECT_EQ(r.status, PlistKeysResult::Refused) << c.what;
        EXPECT_EQ(r.reason, c.reason) << c.what;
        EXPECT_TRUE(r.descriptor.sprites.empty()) << c.what;
    }

    // At the bounds themselves the file reads.
    const std::vector<Sprite> sprites =
        Sprites("<dict><key>frames</key><dict><key>" + key + "</key><dict/></dict></dict>");
    // The limit is inclusive: a name of 4096 bytes is read and comes back whole.
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].name, key);
}

TEST(PlistKeys, FieldsOfUnexpectedTypesAreLeftOut)
{
    const std::string doc =
        "<plist><dict><key>frames</key><dict>"
        // Every field of the wrong type: the record keeps 0 and false.
        "<key>bad.png</key><dict>"
        "<key>frame</key><integer>5</integer>"
        "<key>rotated</key><string>true</string>"
        "<key>offset</key><array/>"
        "<key>sourceSize</key><dict><key>w</key><integer>3</integer></dict>"
        "<key>sourceColorRect</key><string>{85, 121}</string>"
        "</dict>"
        // A frame that is no dict gives no sprite; nor does a value without a key.
        "<key>string.png</key><string>{{1,1},{1,1}}</string>"
        "<dict><key>frame</key><string>{{9,9},{9,9}}</string></dict>"
        // A later value of a key counts, a bad one too; unknown keys and elements are skipped.
        "<key>twice.png</key><dict>"
        "<key>frame</key><string>{{1,2},{3,4}}</string>"
        "<key>frame</key><string>{{5,6},{7,8}}</string>"
        "<key>sourceSize</key><string>{9,9}</string>"
        "<key>sourceSize</key><integer>9</integer>"
        "<key>rotated</key><true/>"
        "<key>unknown</key><dict><key>frame</key><string>{{0,0},{0,0}}</string></dict>"
        "<key>sourceColorRect</key><string>{{1,1},{7,8}}</string>"
        "</dict>"
        // Text or elements inside a key make it no key.
        "<key>a<b/>c</key><dict><key>frame</key><string>{{1,1},{1,1}}</string></dict>"
        "<key>ok.png</key><dict><key>frame</key><string>{{1,<b/>1},{1,1}}</string>"
        "<key>rotated</key><true><x/></true></dict>"
        "</dict>"
        "<key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
    // In twice.png the second frame wins. The second sourceSize is an integer, so it cancels the
    // earlier {9,9}, and without a source size the sourceColorRect gives no trim. In ok.png the
    // element inside the string spoils the whole frame value, so the numbers stay 0, but <true>
    // with a child still counts as true. The string frame, the dict without a key and the entry
    // whose key contains an element give no sprite.
    const std::vector<Sprite> expected = {
        MakeSprite("bad.png", 0, 0, 0, 0),
        MakeSprite("twice.png", 5, 6, 7, 8, true),
        MakeSprite("ok.png", 0, 0, 0, 0, true),
    };
    EXPECT_EQ(Sprites(doc), expected);
}

TEST(PlistKeys, FormatsByMetadataAndByKeys)
{
    // The root dict and the plist are left open, so that each case can add its metadata after the
    // frames or close the document at once.
    auto frames = [](const std::string& frame) {
        return "<plist><dict><key>frames</key><dict><key>f</key><dict>" + frame + "</dict></dict>";
    };
    // The three key sets start at x = 1, 3 and 7, so the x of the result tells which set was read.
    // This one has no y or height, which stay 0, and its width 2.5 is cut to 2.
    const std::string v0 = "<key>x</key><integer>1</integer><key>width</key><real>2.5</real>";
    const std::string v2 = "<key>frame</key><string>{{3,4},{5,6}}</string><key>rotated</key><true/>";
    // The size in textureRect is 6 by 5 and spriteSize is 5 by 6, so a result of 5, 6 shows that
    // spriteSize was used.
    const std::string v3 =
        "<key>textureRect</key><string>{{7,8},{6,5}}</string>"
        "<key>spriteSize</key><string>{5,6}</string><key>textureRotated</key><true/>";
    // A known format reads its own keys and ignores the others, even when all are present; format
    // 1 thus leaves out the rotation. For an unknown number textureRect is preferred, then frame,
    // then x and width. The number itself is reported as written, 7 or -1, and not replaced by the
    // format whose keys were used. In the last case the text "2" makes the format 0, so the frame
    // key is not looked at and the numbers stay 0.
    const struct {
        std::string doc;
        int format;
        Sprite sprite;
    } cases[] = {
        {frames(v0 + v2 + v3) + "</dict></plist>", 0, MakeSprite("f", 1, 0, 2, 0)},
        {frames(v0 + v2 + v3) +
             "<key>metadata</key><dict><key>format</key><integer>1</integer></dict></dict></plist>",
         1, MakeSprite("f", 3, 4, 5, 6)},
        {frames(v0 + v2 + v3) +
             "<key>metadata</key><dict><key>format</key><real>2.0</real></dict></dict></plist>",
         2, MakeSprite("f", 3, 4, 5, 6, true)},
        {frames(v0 + v2 + v3) +
             "<key>metadata</key><dict><key>format</key><integer>3</integer></dict></dict></plist>",
         3, MakeSprite("f", 7, 8, 5, 6, true)},
        // Another format number: the frame's keys decide.
        {frames(v0 + v2 + v3) +
             "<key>metadata</key><dict><key>format</key><integer>7</integer></dict></dict></plist>",
         7, MakeSprite("f", 7, 8, 5, 6, true)},
        {frames(v0 + v2) +
             "<key>metadata</key><dict><key>format</key><integer>-1</integer></dict></dict></plist>",
         -1, MakeSprite("f", 3, 4, 5, 6, true)},
        {frames(v0) + "<key>metadata</key><dict><key>format</key><integer>4</integer></dict></dict></plist>",
         4, MakeSprite("f", 1, 0, 2, 0)},
        // A format that is no number counts as missing.
        {frames(v2) + "<key>metadata</key><dict><key>format</key><string>2</string></dict></dict></plist>", 0,
         MakeSprite("f", 0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const PlistKeysResult r = Read(c.doc);
        ASSERT_EQ(r.status, PlistKeysResult::Read) << c.doc << ": " << r.reason;
        EXPECT_EQ(r.descriptor.format, c.format) << c.doc;
        ASSERT_EQ(r.descriptor.sprites.size(), 1u) << c.doc;
        EXPECT_EQ(r.descriptor.sprites[0], c.sprite) << c.doc;
    }
}

TEST(PlistKeys, ExtremeNumbersAreClamped)
{
    const std::string doc =
        "<dict><key>frames</key><dict><key>f</key><dict>"
        "<key>x</key><integer>99999999999</integer><key>y</key><integer>-99999999999</integer>"
        "<key>width</key><integer>10</integer><key>height</key><integer>10</integer>"
        "<key>originalWidth</key><integer>-2147483648</integer><key>originalHeight</key><integer>20</integer>"
        "<key>offsetX</key><real>1e300</real><key>offsetY</key><real>-1e300</real>"
        "</dict></dict></dict>";
    const std::vector<Sprite> sprites = Sprites(doc);
    ASSERT_EQ(sprites.size(), 1u);
    // Values beyond int stop at its limits. The original width loses its sign, but 2147483648 is
    // one more than INT_MAX and is cut to it. Left adds 1e300 and becomes INT_MAX; top subtracts
    // -1e300, which also goes up, to INT_MAX.
    EXPECT_EQ(sprites[0],
              MakeSprite("f", INT_MAX, INT_MIN, 10, 10, false, Trim(INT_MAX, 20, INT_MAX, INT_MAX)));
}

// Unlike a repeated field within a frame, where the last value counts, a repeated frame name gives
// one sprite for each entry. Names are therefore not unique keys into the sprite list. The
// different x values show that the first "a" was neither replaced nor moved.
TEST(PlistKeys, DuplicateNamesAreKeptInFileOrder)
{
    const std::string doc =
        "<dict><key>frames</key><dict>"
        "<key>a</key><dict><key>x</key><integer>1</integer></dict>"
        "<key>b</key><dict><key>x</key><integer>2</integer></dict>"
        "<key>a</key><dict><key>x</key><integer>3</integer></dict>"
        "</dict></dict>";
    const std::vector<Sprite> sprites = Sprites(doc);
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_EQ(sprites[0], MakeSprite("a", 1, 0, 0, 0));
    EXPECT_EQ(sprites[1], MakeSprite("b", 2, 0, 0, 0));
    EXPECT_EQ(sprites[2], MakeSprite("a", 3, 0, 0, 0));
}

TEST(PlistKeys, Format3WriterRoundTrip)
{
    // The second name holds markup characters and a CR LF, which an XML reader turns into LF
    // unless it is written as references; its aliases include an empty one. For odd.png, left 0
    // and top 5 correspond to the offset {-3.5,-2.5}, since (10 - 3) / 2 = 3.5 and (9 - 4) / 2 =
    // 2.5, so halves must survive. The last sprite has an empty name and the limits of int, and
    // its negative source width must come back unchanged, unlike an original width in format 0.
    std::vector<Sprite> sprites = {
        MakeSprite("plain.png", 0, 0, 1, 1),
        MakeSprite("a&b<c>\r\n\t.png", -5, 7, 30, 21, true, Trim(33, 24, 1, 2), {"x&y", "", "\xE6\x96\x87"}),
        MakeSprite("odd.png", 1, 2, 3, 4, false, Trim(10, 9, 0, 5)),
        MakeSprite("", INT_MAX, INT_MIN, INT_MIN, INT_MAX, true, Trim(INT_MIN, INT_MAX, INT_MAX, INT_MIN)),
    };
    plistwriter::Layout crlf;
    crlf.eol = "\r\n";
    EXPECT_EQ(Sprites(plistwriter::WriteFormat3(sprites)), sprites);
    // Line ends and encoding change together here, and neither may alter the line breaks inside
    // the name.
    EXPECT_EQ(Sprites(plistwriter::ToUtf16(plistwriter::WriteFormat3(sprites, crlf), true)), sprites);
}

}  // namespace

TEST(PlistKeys, UIKitPlistsByTheirKeys)
{
    // "meta" and frames keyed x y w h oX oY oW oH; numbers as <real> or <integer>.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by a packer -->\n"
        "<plist version=\"1.0\"><dict>\n"
        "  <key>frames</key><dict>\n"
        "    <key>hero &amp; run_02</key><dict>\n"
        "      <key>x</key><real>2</real><key>y</key><real>10</real><key>w</key><real>30.7</real>"
        "<key>h</key><real>40</real>\n"
        "      <key>oX</key><real>3</real><key>oY</key><real>4</real><key>oW</key><integer>40</integer>"
        "<key>oH</key><real>50</real>\n"
        "    </dict>\n"
        "    <key>coin</key><dict><key>h</key><integer>16</integer><key>w</key><integer>15</integer>"
        "<key>y</key><integer>2</integer><key>x</key><integer>50</integer></dict>\n"
        "  </dict>\n"
        "  <key>meta</key><dict><key>image</key><string>heroes.png</string>\n"
        "    <key>width</key><integer>128</integer><key>height</key><integer>64</integer></dict>\n"
        "</dict></plist>\n";
    // No format number is given; the key "meta" beside the frames is what leads to the UIKit
    // reading, as the second half of the test shows.
    const PlistKeysResult r = ReadPlistKeys(text.data(), text.size());
    ASSERT_EQ(r.status, PlistKeysResult::Read) << r.reason;
    EXPECT_TRUE(r.hasFrames);
    EXPECT_EQ(r.descriptor.reader, DescriptorReader::UIKit);
    EXPECT_FALSE(r.descriptor.statesRotation);
    // True although only the first frame has the o keys, so it does not promise a trim for each
    // sprite.
    EXPECT_TRUE(r.descriptor.statesSourceSize);
    ASSERT_EQ(r.descriptor.sprites.size(), 2u);
    const Sprite& hero = r.descriptor.sprites[0];
    EXPECT_EQ(hero.name, "hero & run_02");
    // 30.7 is cut to 30, not rounded to 31.
    EXPECT_EQ(std::vector<int>({hero.x, hero.y, hero.w, hero.h}), std::vector<int>({2, 10, 30, 40}));
    ASSERT_TRUE(hero.trim.has_value());
    // oX and oY are taken directly as left and top. Read as an offset from the centre, the 3 would
    // have given (40 - 30) / 2 + 3 = 8.
    EXPECT_EQ(*hero.trim, (SpriteTrim{40, 50, 3, 4}));
    const Sprite& coin = r.descriptor.sprites[1];
    // This frame lists its keys as h, w, y, x, so the values must be found by key and not by
    // position.
    EXPECT_EQ(std::vector<int>({coin.x, coin.y, coin.w, coin.h}), std::vector<int>({50, 2, 15, 16}));
    // Without the o keys there is no trim at all, rather than one with the frame's own size.
    EXPECT_FALSE(coin.trim.has_value());
    EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"heroes.png", 128, 64}}));

    // The same frames beside "metadata": a cocos2d plist, read as before.
    std::string cocos = text;
    // 15 is the length of "<key>meta</key>". If that text were no longer in the document, find
    // would give npos and replace would throw.
    cocos.replace(cocos.find("<key>meta</key>"), 15, "<key>metadata</key>");
    const PlistKeysResult c = ReadPlistKeys(cocos.data(), cocos.size());
    ASSERT_EQ(c.status, PlistKeysResult::Read) << c.reason;
    EXPECT_EQ(c.descriptor.reader, DescriptorReader::PlistKeys);
    // The image name and its size are still in the text, but under "metadata" they do not become a
    // page.
    EXPECT_TRUE(c.descriptor.pages.empty());
}
