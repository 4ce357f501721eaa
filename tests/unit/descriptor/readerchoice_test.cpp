// The reader choice: which reader reads what, in which order, and that a file no
// reader recognises is no descriptor, with a reason and no rows.
#include "descriptor/descriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "descriptor/pages.h"
#include "tests/unit/core/testfiles.h"
#include "tests/support/xmlatlaswriter.h"

namespace {

using testfiles::TempDir;
using testfiles::ToCString;

// Writes the text under the given name, replacing a file already there, and reads it back through
// the real entry point. The image, when given, picks one page of a multi-texture file. The folder
// must outlive the call, as the file is read from disk.
DescriptorRead ReadText(const TempDir& dir, const std::string& name, const std::string& text,
                        const std::string& image = "")
{
    return ReadDescriptor(ToCString(dir.Write(name, text)), image);
}

// Gives the exact bytes of a fixture in the source tree, read in binary so that images and plists
// alike pass through unchanged.
std::string Packed(const std::string& name)
{
    return testfiles::ReadAll(RequireFixture(
        testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/packed/" + name)));
}

// About 32 KB of plain prose. The colons and comma-separated words look a little like the "size:
// 8, 8" lines of a text atlas, yet no line may be taken for one.
std::string LongText()
{
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "Line " + std::to_string(i) +
                " of a long text: words, numbers 1 2 3 4, a colon: here, and nothing else.\n";
    return text;
}

}  // namespace

// Several cases come close to a real format: XML with another root, JSON without frames, "size:
// 128, 64" lines in an ini file, an image renamed to .plist. Neither a fitting extension nor a
// familiar syntax is enough to be read.
TEST(ReaderChoice, JunkIsNoDescriptorAndHasNoRows)
{
    TempDir dir;
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"long.txt", LongText()},
        {"page.html",
         "<!DOCTYPE html>\n<html><head><title>Sprites</title></head>\n<body><p>x: 1, y: 2</p>\n"
         "<img src=\"sheet.png\" width=\"10\" height=\"10\"></body></html>\n"},
        {"page.xhtml", "<?xml version=\"1.0\"?>\n<html><body><p>frames</p></body></html>\n"},
        {"icon.svg",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" "
         "height=\"16\"><rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/></svg>\n"},
        {"table.csv", "name,x,y,w,h\nhero.png,0,0,10,20\ncoin.png,10,0,5,5\n"},
        {"settings.ini", "[sheet]\nsize: 128, 64\nformat = RGBA8888\n\n[hero]\nxy: 2, 10\nsize: 30, 40\n"},
        {"Makefile", "all: lumbrack\n\nlumbrack: main.o\n\tcc -o lumbrack main.o\n\nclean:\n\trm -f *.o\n"},
        {"renamed.plist", Packed("sheet.png")},
        {"empty.json", ""},
        {"blank.xml", "\n\n  \n"},
        {"array.json", "[1, 2, 3]"},
        {"other.xml", "<?xml version=\"1.0\"?><root><item name=\"a\" x=\"1\"/></root>"},
    };
    for (const auto& c : cases) {
        const DescriptorRead r = ReadText(dir, c.name, c.text);
        EXPECT_EQ(r.status, DescriptorRead::NotADescriptor) << c.name;
        // The reason has to deny the format and name the file, so that the message makes sense on
        // its own.
        EXPECT_NE(r.reason.find("not"), std::string::npos) << c.name << ": " << r.reason;
        EXPECT_NE(r.reason.find(c.name), std::string::npos) << r.reason;
        EXPECT_EQ(r.descriptor.SpriteCount(), 0u) << c.name;
    }
}

// The names are mismatched on purpose, such as a plist called a.txt and JSON called b.xml. A
// reader chosen by extension would fail here, so a pass shows that the content decided.
TEST(ReaderChoice, EachFormatByItsContentWhateverItsName)
{
    TempDir dir;
    // Sets the name and rectangle by member and leaves the rest of the sprite at its defaults. The
    // same single sprite feeds both generated XML forms, so only the markup differs between them.
    const std::vector<Sprite> sprites = {[] {
        Sprite s;
        s.name = "hero";
        s.x = 1;
        s.y = 2;
        s.w = 3;
        s.h = 4;
        return s;
    }()};
    const struct {
        const char* name;
        std::string text;
        DescriptorReader reader;
    } cases[] = {
        {"a.txt", Packed("sheet-format3.plist"), DescriptorReader::PlistKeys},
        {"b.xml", Packed("sheet-hash.json"), DescriptorReader::Json},
        {"c.json", xmlatlaswriter::WriteStarling(sprites), DescriptorReader::Starling},
        {"d.atlas", xmlatlaswriter::WriteGeneric(sprites), DescriptorReader::XmlGeneric},
        {"e.css", Packed("exporters/uikit.plist"), DescriptorReader::UIKit},
        {"f", Packed("exporters/starling.xml"), DescriptorReader::Starling},
        // A first page whose name starts like a binary property list's signature.
        {"g.atlas", "bplist.png\nsize: 8, 8\nhero\n  bounds: 1, 2, 3, 4\n", DescriptorReader::LibGdx},
    };
    for (const auto& c : cases) {
        const DescriptorRead r = ReadText(dir, c.name, c.text);
        ASSERT_EQ(r.status, DescriptorRead::Read) << c.name << ": " << r.reason;
        EXPECT_EQ(r.descriptor.reader, c.reader) << c.name;
        EXPECT_GT(r.descriptor.SpriteCount(), 0u) << c.name;
    }
}

TEST(ReaderChoice, PropertyListsComeFirstAndARefusalSaysWhy)
{
    TempDir dir;
    // A plist that is not well-formed goes to the positional reader, as before.
    std::string broken = Packed("sheet-format2.plist");
    // Drops just the final '>', eight characters replaced by seven. The document is no longer
    // well-formed but its entries are whole, which is why all 12 sprites are still expected. If
    // the tag were absent, find would give npos and replace would throw.
    broken.replace(broken.find("</plist>"), 8, "</plist");
    const DescriptorRead positional = ReadText(dir, "broken.plist", broken);
    ASSERT_EQ(positional.status, DescriptorRead::Read) << positional.reason;
    EXPECT_EQ(positional.descriptor.reader, DescriptorReader::Positional);
    EXPECT_EQ(positional.descriptor.SpriteCount(), 12u);

    // An XML atlas that breaks its rules is refused, with the line.
    const DescriptorRead refused = ReadText(
        dir, "bad.xml", "<TextureAtlas imagePath=\"a.png\">\n<SubTexture name=\"a\" x=\"one\"/>\n</TextureAtlas>\n");
    EXPECT_EQ(refused.status, DescriptorRead::NotADescriptor);
    EXPECT_NE(refused.reason.find("refused, line 2"), std::string::npos) << refused.reason;
    EXPECT_TRUE(refused.descriptor.sprites.empty());

    // "frames" in a text that is no plist and no atlas: nothing.
    const DescriptorRead text = ReadText(dir, "notes.txt", "the <key>frames</key> of a sheet\nare listed\n");
    // This text does contain the whole <key>frames</key> mark, so finding the mark alone must not
    // make a descriptor of it.
    EXPECT_EQ(text.status, DescriptorRead::NotADescriptor) << text.reason;
    EXPECT_EQ(text.descriptor.SpriteCount(), 0u);
}

// Without an image, the sprites of all pages come back; with one, those of a single page.
TEST(ReaderChoice, EveryPageOfAMultiTextureFileAndOneByImage)
{
    TempDir dir;
    const std::string multi = Packed("multi.json");
    const DescriptorRead all = ReadText(dir, "multi.json", multi);
    ASSERT_EQ(all.status, DescriptorRead::Read) << all.reason;
    const Descriptor& d = all.descriptor;
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_EQ(d.pages[0].image, "multi-0.png");
    EXPECT_EQ(d.pages[1].image, "multi-1.png");
    ASSERT_EQ(d.sprites.size(), 8u);
    // Sprites follow the order of their pages: indexes 0 to 3 belong to page 0 and 4 to 7 to page
    // 1.
    for (size_t i = 0; i < d.sprites.size(); ++i) EXPECT_EQ(d.sprites[i].page, i < 4 ? 0 : 1) << i;

    // An image is matched by its file name without regard to case, and a backslash counts as a
    // separator on every system, so "C:\x\MULTI-1.PNG" picks page 1. A name that matches no page
    // falls back to page 0.
    const struct {
        const char* image;
        int page;
    } cases[] = {{"multi-1.png", 1}, {"C:\\x\\MULTI-1.PNG", 1}, {"multi-0.png", 0}, {"other.png", 0}};
    for (const auto& c : cases) {
        const DescriptorRead one = ReadText(dir, "multi.json", multi, c.image);
        ASSERT_EQ(one.status, DescriptorRead::Read) << c.image;
        ASSERT_EQ(one.descriptor.sprites.size(), 4u) << c.image;
        for (const Sprite& s : one.descriptor.sprites) EXPECT_EQ(s.page, c.page) << c.image;
        // Picking a page filters the sprites only. The list of pages stays complete, so the page
        // number in a sprite remains a valid index into it.
        EXPECT_EQ(one.descriptor.pages.size(), 2u);
        // The lookup itself does not fall back: "other.png" gives -1 here, although the read above
        // returned page 0 for it. A caller can thus tell a real match from the default.
        EXPECT_EQ(PageOfImage(d, c.image), c.page == 0 && std::string(c.image) == "other.png" ? -1 : c.page);
    }
}
