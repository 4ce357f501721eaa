// The XML atlases: Starling's <SubTexture> and the generic <sprite n=...>, with the
// quirks real files have, and what is not an atlas or is a broken one.
#include "formats/xmlatlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/formats/jsontest.h"

namespace {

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

TEST(XmlAtlas, StarlingSpritesUprightWithTheirTrim)
{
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
        ASSERT_EQ(r.descriptor.sprites.size(), 1u) << c.element;
        EXPECT_EQ(r.descriptor.sprites[0], c.sprite) << c.element << "\n" << r.descriptor.sprites[0];
    }
}

TEST(XmlAtlas, GenericSpritesUprightWithTheirTrim)
{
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
        EXPECT_EQ(r.descriptor.sprites[0].page, 0);
    }
    // An atlas naming no image: one page without a name.
    const FormatRead bare = Read("<TextureAtlas><SubTexture name='a' x='0' y='0' width='1' height='1'/>"
                                 "<other/></TextureAtlas>");
    ASSERT_EQ(bare.status, FormatRead::Read) << bare.reason;
    EXPECT_EQ(bare.descriptor.pages, (std::vector<DescriptorPage>{{"", 0, 0}}));
    EXPECT_EQ(bare.descriptor.sprites.size(), 1u);
}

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
        EXPECT_TRUE(r.descriptor.sprites.empty());
    }
}
