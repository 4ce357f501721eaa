// The CSS sprite reader: rules, turned boxes, escaped names, margins as trim, pages
// by url, and what it must refuse.
#include "formats/csssheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/formats/formattest.h"

namespace {

using formattest::Fixture;
using formattest::S;

FormatRead Read(const std::string& text)
{
    return ReadCssSheet(text.data(), text.size());
}

TEST(CssSheet, TheExampleOfTheFormat)
{
    // A background position is how far the sheet is shifted behind the box, so -2px -10px gives
    // the place 2, 10 with the signs turned.
    const FormatRead r = Read(
        ".hero_run_02 { display:inline-block; background:url(heroes.png) no-repeat -2px -10px; width:40px; "
        "height:30px;\n               transform:rotate(-90deg); margin-left:3px; margin-top:4px }\n");
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.reader, DescriptorReader::Css);
    // The box is the footprint (40 x 30), lying turned clockwise: upright 30 x 40;
    // the least canvas that holds it at (3, 4) is 33 x 44.
    EXPECT_EQ(r.descriptor.sprites,
              std::vector<Sprite>{S("hero_run_02", 2, 10, 30, 40).Rotated().Trim(33, 44, 3, 4, false)});
    // The text gives no size for the image, so the page has 0 x 0.
    EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"heroes.png", 0, 0}}));
    EXPECT_TRUE(r.descriptor.statesRotation);
    // The canvas is worked out as margin plus upright size, 3 + 30 by 4 + 40, not given by the
    // text; Trim's last argument says the same.
    EXPECT_FALSE(r.descriptor.statesSourceSize);
}

TEST(CssSheet, TurnedBoxesEscapesMarginsAndTwoSheets)
{
    const FormatRead r = Read(Fixture("css-rotated.css"));
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    // The last sprite goes back to page 0 after two on page 1, and still just two pages are
    // listed: pages are shared by url, not opened anew at each change.
    EXPECT_EQ(r.descriptor.sprites,
              (std::vector<Sprite>{
                  S("hero_run_02", 2, 10, 30, 40).Rotated().Trim(33, 44, 3, 4, false),
                  S("ui/button.png", 50, 2, 28, 14),
                  S("10%-off", 0, 0, 8, 8).Trim(10, 9, 2, 1, false).Page(1),
                  S("dir/a.png", 10, 0, 6, 4).Rotated(true).Page(1),
                  S("\xE5\x89\x91.png", 100, 20, 5, 7).Trim(5, 9, 0, 2, false),  // 剑.png
              }));
    EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"heroes.png", 0, 0}, {"items.png", 0, 0}}));
}

TEST(CssSheet, NamesAsWritten)
{
    // Up to six hex digits name a code point, and one space after them belongs to the escape: \31
    // is the digit 1, the space goes, and 23 follows. In \e9t the t is no hex digit and ends the
    // escape itself. Later dots, slashes and plain spaces stay in the name.
    const struct {
        const char* selector;
        const char* name;
    } cases[] = {
        {".a.png", "a.png"},
        {".dir/sub/a b", "dir/sub/a b"},
        {".\\31 23", "123"},
        {".\\000031x", "1x"},    // six hex digits end the escape
        {".a\\ b", "a b"},
        {".\\\\x", "\\x"},
        {".\\e9t\\E9", "\xC3\xA9t\xC3\xA9"},
        {".\\110000x", "\xEF\xBF\xBDx"},  // beyond Unicode
        {".\xE8\xA7\x92\xE8\x89\xB2", "\xE8\xA7\x92\xE8\x89\xB2"},
    };
    for (const auto& c : cases) {
        const FormatRead r =
            Read(std::string(c.selector) + " { background: url(s.png) -1px -2px; width: 3px; height: 4px }");
        ASSERT_EQ(r.status, FormatRead::Read) << c.selector << ": " << r.reason;
        EXPECT_EQ(r.descriptor.sprites, std::vector<Sprite>{S(c.name, 1, 2, 3, 4)}) << c.selector;
    }
}

TEST(CssSheet, CommentsEndNowhereInsideAString)
{
    // "/*" inside a quoted url is part of the name, also where the rule has a comment.
    const FormatRead r = Read(
        ".a { background: url(\"s/*.png\") -1px -2px; /* place */ width: 3px; height: 4px }\n"
        ".b { background: url('t\\'/*.png') -5px 0; width: 1px; /* size */ height: 1px }\n");
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.sprites, (std::vector<Sprite>{S("a", 1, 2, 3, 4), S("b", 5, 0, 1, 1).Page(1)}));
    // Must hold before a page is indexed.
    ASSERT_EQ(r.descriptor.pages.size(), 2u);
    EXPECT_EQ(r.descriptor.pages[0].image, "s/*.png");
}

TEST(CssSheet, RulesThatAreNoSpritesAreSkipped)
{
    const FormatRead r = Read(
        "@import url(base.css);\n@media screen { .x { color: red } }\nbody { margin: 0 }\n"
        ".base { background: url(s.png) }\n"  // no place, no size
        ".a { background: url(s.png) no-repeat 0 0; width: 2px; height: 2px }\n");
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    // Only .a has an image, a place and a size together; the other rules neither give sprites nor
    // make the text refused.
    EXPECT_EQ(r.descriptor.sprites, std::vector<Sprite>{S("a", 0, 0, 2, 2)});
}

TEST(CssSheet, FaultsOfAStyleSheetAreRefused)
{
    // Each text starts with a sound sprite rule, so it already counts as a sprite sheet and the
    // fault after it is refused, not taken for another format. A turn of 45deg cannot be kept,
    // since a sprite record holds just a quarter turn one way or the other.
    const char* texts[] = {
        ".a { background: url(s.png) -1px -1px; width: 1px; height: 1px }\n.b { width: 1px",
        ".a { background: url(s.png) -1px -1px; width: 1px; height: 1px }\n/* open",
        ".a { background: url(s.png) -1px -1px; width: 1px; height: 1px }\n}",
        ".a { background: url(s.png) -1px -1px; width: 1px; height: 1px }\n"
        ".b { background: url(s.png) -1px -1px; width: 1px; height: 1px; transform: rotate(45deg) }",
        ".a { background: url(s.png) -1px -1px; width: 1px; height: 1px }\n"
        ".b { background: url(s.png) -1px -1px; width: 1px; height: 1px; transform: rotate(1rad) }",
        ".a { background: url(s.png) -1px -1px; width: 1px; height: 1px }\n"
        ".\\FF\xFF { background: url(s.png) -1px -1px; width: 1px; height: 1px }",
        ".a { background: url(s.png) -1px -1px; width: 1px; height: 1px }\n"
        ".b { background: url(s\x8D.png) -1px -1px; width: 1px; height: 1px }",  // an image not named in UTF-8
    };
    for (const char* text : texts) {
        const FormatRead r = Read(text);
        EXPECT_EQ(r.status, FormatRead::Refused) << text;
        // The sound .a is dropped too: a refusal hands over no partial list.
        EXPECT_TRUE(r.descriptor.sprites.empty());
        EXPECT_FALSE(r.reason.empty());
    }
}

TEST(CssSheet, TextWithoutSpriteRulesIsNoStyleSheet)
{
    // The last two hold complete sprite rules, yet the markup before them decides.
    const char* texts[] = {
        "",
        "body { margin: 0 }",
        "int main() { return 0; }",
        "name: value;\n",
        ".a { width: 1px; height: 1px }",  // no background
        "<style>.a { background: url(s.png) -1px -1px; width: 1px; height: 1px }</style>",
        "<html>\n.a { background: url(s.png) -1px -1px; width: 1px; height: 1px }\n",
    };
    for (const char* text : texts) {
        const FormatRead r = Read(text);
        EXPECT_EQ(r.status, FormatRead::NotThisFormat) << text << ": " << r.reason;
        EXPECT_TRUE(r.descriptor.sprites.empty());
    }
}

}  // namespace
