// The XML atlases: Starling's <SubTexture> and the generic <sprite n=...>, with the
// quirks real files have, and what is not an atlas or is a broken one.
#include "formats/xmlatlas.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/unit/formats/jsontest.h"

namespace {

// Many tests pass a temporary string and inspect the result after it has been destroyed, so a
// FormatRead must hold its own names and reasons and never point into the text.
FormatRead Read(const std::string& text)
{
    return ReadXmlAtlas(text.data(), text.size());
}

std::string Atlas(const std::string& children, const std::string& before = "<?xml version=\"1.0\"?>\n")
{
    return before + "<TextureAtlas imagePath=\"heroes.png\" width=\"128\" height=\"64\">\n" + children +
           "</TextureAtlas>\n";
}

}  // namespace

// Starling states a turned sprite by its size in the sheet, so the reader has to swap width and
// height: 40 x 30 with rotated="true" becomes 30 x 40. The frame is already that of the upright
// sprite and is not swapped; only its offset changes sign, frameX="-3" giving a left trim of 3.
TEST(XmlAtlas, StarlingSpritesUprightWithTheirTrim)
{
    // In sprite "c" cutting goes towards zero and comes before the change of sign: height -0.5
    // becomes 0 and not -1, and frameY -1.7 becomes -1 and then a top trim of 1. Names are
    // compared after decoding, so &amp; gives '&' and the hexadecimal and decimal character
    // references give UTF-8 bytes.
    const struct {
        const char* element;
        Sprite sprite;
    } cases[] = {
        // Rotated: width and height are the piece as it lies; the frame is negated.
        {"<SubTexture name=\"hero &amp; co/run_02\" x=\"2\" y=\"10\" width=\"40\" height=\"30\" rotated=\"true\" "
         "frameX=\"-3\" frameY=\"-4\" frameWidth=\"40\" frameHeight=\"50\"/>",
         MakeSprite("hero & co/run_02", 2, 10, 30, 40, true, Trim(40, 50, 3, 4))},
        // Frame attributes on an untrimmed sprite, "-0", single quotes, any order.
        {"<SubTexture height='8' width='6' name='a' frameX='-0' y='1' x='0' frameY='-0' frameWidth='6' "
         "frameHeight='8'/>",
         MakeSprite("a", 0, 1, 6, 8, false, Trim(6, 8, 0, 0))},
        // Without frame attributes: no trim stated.
        {"<SubTexture name=\"b\" x=\"5\" y=\"6\" width=\"7\" height=\"8\" rotated=\"false\"/>",
         MakeSprite("b", 5, 6, 7, 8)},
        // Fractions are cut to their integer part; a positive frameX gives a negative left.
        {"<SubTexture name=\"c\" x=\"1.9\" y=\"2.5\" width=\"3.99\" height=\"-0.5\" frameX=\"2\" frameY=\"-1.7\" "
         "frameWidth=\"9.2\" frameHeight=\"9\"/>",
         MakeSprite("c", 1, 2, 3, 0, false, Trim(9, 9, -2, 1))},
        {"<SubTexture name=\"&#x4E2D;&#25991;\" x=\"0\" y=\"0\" width=\"1\" height=\"2\" pivotX=\"4\"/>",
         MakeSprite("\xe4\xb8\xad\xe6\x96\x87", 0, 0, 1, 2)},
    };
    for (const auto& c : cases) {
        const FormatRead r = Read(Atlas(std::string("  ") + c.element + "\n"));
        ASSERT_EQ(r.status, FormatRead::Read) << c.element << ": " << r.reason;
        EXPECT_EQ(r.descriptor.reader, DescriptorReader::Starling);
        // The count has to stop the test when it is wrong, because the next line indexes the first
        // sprite.
        ASSERT_EQ(r.descriptor.sprites.size(), 1u) << c.element;
        EXPECT_EQ(r.descriptor.sprites[0], c.sprite) << c.element << "\n" << r.descriptor.sprites[0];
    }
}

// Unlike Starling's form, w and h here are upright already, so 30 x 40 stays 30 x 40 although
// r="y", and oX and oY are the left and top trim without a change of sign. The coin has neither r
// nor original size: it gets no trim, while the flags for the whole descriptor are still true
// because the first sprite states both.
TEST(XmlAtlas, GenericSpritesUprightWithTheirTrim)
{
    // The comment ahead of the root is full of name=value pairs that look like attributes; none of
    // them may reach the root or a sprite.
    const std::string text = Atlas(
        "<sprite n=\"hero/run_02\" x=\"2\" y=\"10\" w=\"30\" h=\"40\" pX=\"0.5\" pY=\"0.5\" oX=\"3\" oY=\"4\" "
        "oW=\"40\" oH=\"50\" r=\"y\"/>\n"
        "<sprite n=\"coin\" x=\"50\" y=\"2\" w=\"16\" h=\"16\"/>\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- n=name x,y=position w,h=size oX,oY=offset oW,oH=original size r=rotated -->\n");
    const FormatRead r = Read(text);
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.reader, DescriptorReader::XmlGeneric);
    EXPECT_EQ(r.descriptor.sprites, (std::vector<Sprite>{
                                        MakeSprite("hero/run_02", 2, 10, 30, 40, true, Trim(40, 50, 3, 4)),
                                        MakeSprite("coin", 50, 2, 16, 16),
                                    }));
    EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"heroes.png", 128, 64}}));
    EXPECT_TRUE(r.descriptor.statesRotation);
    EXPECT_TRUE(r.descriptor.statesSourceSize);
}

// Strict XML lets a declaration stand only at the very start, yet packers' files with comments or
// blank lines ahead of it must still be read. Each prolog here is followed by the same atlas, so
// the expected sprite and page do not change.
TEST(XmlAtlas, PrologInAnyOrderAndThePage)
{
    const std::string sprite = "<SubTexture name=\"a\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>";
    for (const std::string& before : {
             std::string(""),
             std::string("\xEF\xBB\xBF<?xml version=\"1.0\"?>"),
             std::string("<!-- made by some packer -->\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"),
             std::string("\r\n  <!-- a --><!-- b -->\r\n<?xml version='1.0'?><!-- c -->"),
         }) {
        const FormatRead r = Read(Atlas(sprite, before));
        ASSERT_EQ(r.status, FormatRead::Read) << before << ": " << r.reason;
        EXPECT_EQ(r.descriptor.sprites, std::vector<Sprite>{MakeSprite("a", 1, 2, 3, 4)});
        ASSERT_EQ(r.descriptor.pages.size(), 1u);
        EXPECT_EQ(r.descriptor.pages[0].image, "heroes.png");
        // The page is an index into the descriptor's pages, so with a single page it has to be 0.
        EXPECT_EQ(r.descriptor.sprites[0].page, 0);
    }
    // An atlas naming no image: one page without a name.
    const FormatRead bare = Read("<TextureAtlas><SubTexture name='a' x='0' y='0' width='1' height='1'/>"
                                 "<other/></TextureAtlas>");
    // The missing width and height give 0 rather than a fault, and the unknown <other/> beside the
    // sprite is passed over without counting as one.
    ASSERT_EQ(bare.status, FormatRead::Read) << bare.reason;
    EXPECT_EQ(bare.descriptor.pages, (std::vector<DescriptorPage>{{"", 0, 0}}));
    EXPECT_EQ(bare.descriptor.sprites.size(), 1u);
}

// This status means that the text never showed itself to be an atlas, as opposed to Refused, which
// is for an atlas with a fault. TextureAtlas counts only as the root: inside <html>, or after
// plain text, it does not make the document an atlas. Text that breaks off within the root's own
// start tag has not got that far either.
TEST(XmlAtlas, OtherContentIsNotThisFormat)
{
    for (const std::string& text : {
             std::string(""),
             std::string("hello <TextureAtlas>"),
             std::string("{\"frames\": {}}"),
             std::string("<plist><dict><key>frames</key><dict/></dict></plist>"),
             std::string("<html><body><TextureAtlas/></body></html>"),
             std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>"),
             std::string("<TextureAtlas"),  // broken before its root is known
             std::string("<<<"),
         }) {
        const FormatRead r = Read(text);
        EXPECT_EQ(r.status, FormatRead::NotThisFormat) << text;
        EXPECT_TRUE(r.descriptor.sprites.empty());
    }
}

TEST(XmlAtlas, BrokenAtlasesAreRefusedWithTheLine)
{
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {Atlas("<SubTexture name=\"a\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>\n<SubTexture name=\"b\" x=\"q\" "
               "y=\"2\" width=\"3\" height=\"4\"/>"),
         "line 4: x=\"q\" is not a number"},
        {Atlas("<SubTexture name=\"a\" x=\"1\" y=\"2\" width=\"3\"/>"), "line 3: <SubTexture> without"},
        {Atlas("<sprite x=\"1\" y=\"2\" w=\"3\" h=\"4\"/>"), "line 3: <sprite> without"},
        {Atlas("<SubTexture name=\"a &bogus; b\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"),
         "line 3: unknown entity"},
        {"<TextureAtlas><SubTexture name='a' x='0' y='0' width='1' height='1'/>", "unclosed <TextureAtlas>"},
        {"<TextureAtlas width=\"wide\"></TextureAtlas>", "line 1: <TextureAtlas> width is not a number"},
    };
    for (const auto& c : cases) {
        const FormatRead r = Read(c.text);
        EXPECT_EQ(r.status, FormatRead::Refused) << c.text;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
        // A fault discards the sprites read before it as well: in the first case "a" is sound, but
        // it must not be handed out.
        EXPECT_TRUE(r.descriptor.sprites.empty());
    }
}

namespace {

// A large atlas, its sprite elements s<from>... one per line as packers write them,
// and the sprites they give.
std::string SubTextures(int from, int count, const std::string& end = "/>")
{
    std::string out;
    // The sizes follow from the number alone, so SpritesOf can work them out again. For i = 20 the
    // element has x=20, y=6, width=8, height=2 and a frame 10 wide and 2 high. As name and x
    // differ for each element, one that is lost, doubled or out of order shows up in the
    // comparison.
    for (int i = from; i < from + count; ++i)
        out += "  <SubTexture name=\"s" + std::to_string(i) + "\" x=\"" + std::to_string(i) + "\" y=\"" +
               std::to_string(i % 7) + "\" width=\"" + std::to_string(1 + i % 13) + "\" height=\"" +
               std::to_string(2 + i % 5) + "\" frameX=\"-1\" frameY=\"0\" frameWidth=\"" +
               std::to_string(3 + i % 13) + "\" frameHeight=\"" + std::to_string(2 + i % 5) + "\"" + end +
               "\n";
    return out;
}

// These formulas mirror those of SubTextures and must change with them; frameX="-1" there is the
// left trim of 1 here. Element 20 gives "s20" at 20,6, of size 8 x 2, with Trim(10, 2, 1, 0).
std::vector<Sprite> SpritesOf(int from, int count)
{
    std::vector<Sprite> out;
    for (int i = from; i < from + count; ++i)
        out.push_back(MakeSprite("s" + std::to_string(i), i, i % 7, 1 + i % 13, 2 + i % 5, false,
                                 Trim(3 + i % 13, 2 + i % 5, 1, 0)));
    return out;
}

// The tests build their text from halves and quarters of this number, so it must stay divisible by
// 4; otherwise the integer divisions would drop elements and the expected counts and lines would
// no longer match.
constexpr int kMany = 6000;  // elements of about 150 bytes: well over the size read in parts

}  // namespace

TEST(XmlAtlas, LargeAtlasesReadRightWhereverThePartsMeet)
{
    // Each large atlas reads as one read from start to end would: the places where
    // a second part could start (the end of an element, a line break, a start tag)
    // also stand where they are no end of a child of the root.
    const std::string half = SubTextures(0, kMany / 2), rest = SubTextures(kMany / 2, kMany / 2);
    // Inside the comment <a/> and <b/> look like finished elements at line ends, but a reader that
    // began a part there would take the closing --> for text of the root.
    const std::string inComment = "<!--\n" + std::string(1000, ' ') + "<a/>\n<b/>\n-->\n";
    // Each <item/> ends an element on a line of its own, yet one level too deep: a part started
    // after it would meet </group> without having seen <group>. At 10 bytes an item, the group is
    // about 30,000 bytes long.
    std::string nested = "<group>\n";
    for (int i = 0; i < 3000; ++i) nested += "  <item/>\n";
    nested += "</group>\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"one element a line", Atlas(half + rest)},
        {"after a byte-order mark", "\xEF\xBB\xBF" + Atlas(half + rest)},
        {"all on one line", Atlas([&] {
             // Only the children lose their line breaks; the ones Atlas writes around them stay.
             std::string line = half + rest;
             for (char& c : line)
                 if (c == '\n') c = ' ';
             return line;
         }())},
        {"CR LF line ends", Atlas([&] {
             std::string crlf;
             for (const char c : half + rest) {
                 if (c == '\n') crlf.push_back('\r');
                 crlf.push_back(c);
             }
             return crlf;
         }())},
        {"element ends inside a comment in the middle", Atlas(half + inComment + rest)},
        {"children of a child in the middle", Atlas(half + nested + rest)},
        {"children of a child throughout", Atlas(nested + half + nested + rest + nested)},
        {"sprites in elements with an end tag", Atlas(SubTextures(0, kMany, "></SubTexture>"))},
    };
    // One list serves every case, because the comments, groups and end tags added around the
    // elements must give no sprites and must not change the order.
    const std::vector<Sprite> expected = SpritesOf(0, kMany);
    for (const auto& c : cases) {
        const FormatRead r = Read(c.text);
        ASSERT_EQ(r.status, FormatRead::Read) << c.what << ": " << r.reason;
        EXPECT_EQ(r.descriptor.reader, DescriptorReader::Starling) << c.what;
        ASSERT_EQ(r.descriptor.sprites.size(), expected.size()) << c.what;
        // Comparing one by one names the first sprite that differs instead of printing all 6000.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(r.descriptor.sprites[i], expected[i]) << c.what << ", sprite " << i;
    }
}

TEST(XmlAtlas, LargeAtlasesSayTheFirstFaultWhereverItLies)
{
    // A fault in either half, in both, or past the root; the line is the fault's.
    const std::string half = SubTextures(0, kMany / 2), rest = SubTextures(kMany / 2, kMany / 2);
    const std::string bad = "  <SubTexture name=\"bad\" x=\"q\" y=\"0\" width=\"1\" height=\"1\"/>\n";
    const int firstLine = 3 + kMany / 4, secondLine = 3 + kMany / 2 + kMany / 4;
    const std::string early = SubTextures(0, kMany / 4) + bad + SubTextures(kMany / 4, kMany / 4);
    const std::string late = SubTextures(kMany / 2, kMany / 4) + bad + SubTextures(3 * kMany / 4, kMany / 4);
    const struct {
        const char* what;
        std::string text;
        std::string reason;
    } cases[] = {
        {"first half", Atlas(early + rest),
         "line " + std::to_string(firstLine) + ": x=\"q\" is not a number"},
        {"second half", Atlas(half + late),
         "line " + std::to_string(secondLine) + ": x=\"q\" is not a number"},
        {"both halves", Atlas(early + late),
         "line " + std::to_string(firstLine) + ": x=\"q\" is not a number"},
        {"second half, malformed", Atlas(half + "<a>\n" + rest),
         "line " + std::to_string(3 + 2 * kMany / 2 + 1) + ": </TextureAtlas> does not close <a> of line " +
             std::to_string(3 + kMany / 2)},
        {"after the root", Atlas(half + rest) + "<second/>\n", "a second root element"},
        {"no end", Atlas(half + rest).substr(0, Atlas(half + rest).size() - 16), "unclosed <TextureAtlas>"},
    };
    for (const auto& c : cases) {
        const FormatRead r = Read(c.text);
        EXPECT_EQ(r.status, FormatRead::Refused) << c.what;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.what << ": " << r.reason;
        EXPECT_TRUE(r.descriptor.sprites.empty()) << c.what;
    }
}

TEST(XmlAtlas, LargeGenericAtlasWithItsSpritesInTheSecondHalf)
{
    // The form is that of the first sprite element, wherever it lies.
    std::string others;
    // The notes take about 390,000 bytes and the sprites about 4,500, so the first half holds
    // nothing that tells the form; it must not settle on Starling or report an atlas without
    // sprites.
    for (int i = 0; i < 8000; ++i) others += "  <note text=\"nothing to see here, move along\"/>\n";
    std::string sprites;
    for (int i = 0; i < 100; ++i)
        sprites += "  <sprite n=\"g" + std::to_string(i) + "\" x=\"" + std::to_string(i) +
                   "\" y=\"1\" w=\"2\" h=\"3\"/>\n";
    const FormatRead r = Read(Atlas(others + sprites));
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.reader, DescriptorReader::XmlGeneric);
    ASSERT_EQ(r.descriptor.sprites.size(), 100u);
    // The last sprite together with the count shows that reading went on to the end.
    EXPECT_EQ(r.descriptor.sprites[99], MakeSprite("g99", 99, 1, 2, 3));
}

TEST(XmlAtlas, NumbersOfEveryFormWhereverTheyLie)
{
    // Each value as a sprite's x (with the rest of the document after it) and as
    // the sheet's height at the very end of a document without sprites, where
    // fewer than eight bytes follow it: the integer part, or a fault.
    constexpr bool kFault = false;
    // The values lie around the limits of reading eight bytes at once: 12345678 fills them and
    // 123456789 needs one more. Numbers beyond int are held at INT_MAX or INT_MIN instead of
    // wrapping. '/' and ':' are the characters just before '0' and just after '9', so a digit test
    // that is off by one would let them through.
    const struct {
        const char* value;
        bool number;
        int read;
    } cases[] = {
        {"0", true, 0},
        {"7", true, 7},
        {"-0", true, 0},
        {"-7", true, -7},
        {"12345678", true, 12345678},
        {"-12345678", true, -12345678},
        {"123456789", true, 123456789},
        {"2147483647", true, INT_MAX},
        {"99999999999", true, INT_MAX},
        {"-99999999999", true, INT_MIN},
        {"1.9", true, 1},
        {"-2.5", true, -2},
        {"1e2", true, 100},
        {"&#49;&#50;", true, 12},  // decoded: the value lies outside the document
        {"1a", kFault, 0},
        {"a1", kFault, 0},
        {"1/", kFault, 0},
        {"1:", kFault, 0},
        {"", kFault, 0},
        {"-", kFault, 0},
        {"--1", kFault, 0},
        {"12 34", kFault, 0},
        {"1\xC3\xA9", kFault, 0},  // bytes of 0x80 and more are no digits
        {"\xF0\x9F\x98\x80", kFault, 0},
    };
    for (const auto& c : cases) {
        const std::string value = c.value;
        const FormatRead sprite =
            Read(Atlas("<SubTexture name=\"a\" x=\"" + value + "\" y=\"0\" width=\"1\" height=\"1\"/>\n"));
        // Only the three bytes "/> follow the value here, so reading eight bytes from its start
        // would run past the end of the text for a short number. A root without children is still
        // a valid atlas with one page, whose height carries the result.
        const FormatRead root = Read("<TextureAtlas width=\"1\" height=\"" + value + "\"/>");
        // A refused text has no sprite or page to look at, so the checks below are skipped.
        if (!c.number) {
            EXPECT_EQ(sprite.status, FormatRead::Refused) << value;
            EXPECT_EQ(root.status, FormatRead::Refused) << value;
            continue;
        }
        ASSERT_EQ(sprite.status, FormatRead::Read) << value << ": " << sprite.reason;
        ASSERT_EQ(sprite.descriptor.sprites.size(), 1u) << value;
        EXPECT_EQ(sprite.descriptor.sprites[0].x, c.read) << value;
        ASSERT_EQ(root.status, FormatRead::Read) << value << ": " << root.reason;
        ASSERT_EQ(root.descriptor.pages.size(), 1u) << value;
        EXPECT_EQ(root.descriptor.pages[0].h, c.read) << value;
    }
}
