// lumbrack-list --json run as a separate program; its document is read back with
// the JSON library and compared with what ReadDescriptor reads from the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "descriptor/descriptor.h"
#include "tests/unit/core/testfiles.h"
#include "tests/unit/plist/descriptor.h"
#include "tests/unit/tools/lister.h"
#include "tests/unit/tools/process.h"

namespace {

using nlohmann::json;
using testfiles::TempDir;
using testfiles::ToCString;

// The document lumbrack-list --json prints for `args`; the test stops when it is no
// JSON or the lister fails.
json RunJson(std::vector<std::filesystem::path> args)
{
    // The option goes in front of whatever the caller passes, so {"--all", plist} runs as --json
    // --all plist. The vector is taken by value, which leaves the caller's arguments as they were.
    args.insert(args.begin(), "--json");
    const ProcessResult r = RunProcess(Lister(), args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Stays a JSON null when parsing fails. The callers then use at() on it, which throws on a
    // null, and that ends the test instead of letting it go on with an empty document.
    json doc;
    try {
        doc = json::parse(r.out);
    } catch (const json::exception& e) {
        // Records the failure without leaving: the fatal macros need a function returning void,
        // and this one returns the document.
        ADD_FAILURE() << "not JSON: " << e.what() << "\n" << r.out;
    }
    return doc;
}

// The expected side of the comparisons: the same file read inside the test process. A failed read
// is recorded here but does not stop the caller, which gets whatever descriptor came back.
Descriptor Read(const std::filesystem::path& file)
{
    const DescriptorRead read = ReadDescriptor(ToCString(file));
    EXPECT_EQ(read.status, DescriptorRead::Read) << read.reason;
    return read.descriptor;
}

// The words are spelled out here and not taken from the lister, so a renamed word in the document
// fails the comparison.
const char* ReaderWord(DescriptorReader reader)
{
    switch (reader) {
        case DescriptorReader::Positional:
            return "positional";
        case DescriptorReader::PlistKeys:
            return "plist";
        case DescriptorReader::Json:
            return "json";
        case DescriptorReader::Starling:
            return "starling";
        case DescriptorReader::XmlGeneric:
            return "xml";
        case DescriptorReader::UIKit:
            return "uikit";
        default:
            return "?";
    }
}

// The document holds exactly what the descriptor holds: every field of every frame.
void ExpectDescriptor(const json& doc, const Descriptor& d, bool all = false)
{
    EXPECT_EQ(doc.at("reader"), ReaderWord(d.reader));
    EXPECT_EQ(doc.at("format"), d.format);
    const json& frames = doc.at("frames");
    // With --all the document lists the whole sprite vector; otherwise it stops at SpriteCount(),
    // which can be smaller. For the format 2 sheet read by line position that is 13 records
    // against 12 frames.
    const size_t count = all ? d.sprites.size() : d.SpriteCount();
    // The sizes must agree before the loop, because indexing a const JSON array past its end is
    // undefined. A failure here leaves this helper but not the test that called it.
    ASSERT_EQ(frames.size(), count);
    for (size_t i = 0; i < count; ++i) {
        const Sprite& s = d.sprites[i];
        const json& f = frames[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(f.at("index"), i);
        EXPECT_EQ(f.at("name"), s.name.str());
        EXPECT_EQ(f.at("x"), s.x);
        EXPECT_EQ(f.at("y"), s.y);
        EXPECT_EQ(f.at("w"), s.w);
        EXPECT_EQ(f.at("h"), s.h);
        // A descriptor that says nothing of rotation must give null, not false, so that a reader
        // of the document can tell "not rotated" from "not stated".
        if (d.statesRotation) {
            EXPECT_EQ(f.at("rotated"), s.rotated);
            EXPECT_EQ(f.at("counterClockwise"), s.counterClockwise);
        } else {
            EXPECT_TRUE(f.at("rotated").is_null());
            EXPECT_TRUE(f.at("counterClockwise").is_null());
        }
        EXPECT_EQ(f.at("page"), s.page);
        // The cast turns a negative page into a huge number, so this one comparison rejects it as
        // well as a page past the end. A page with an empty image name counts as having none.
        if (size_t(s.page) < d.pages.size() && !d.pages[size_t(s.page)].image.empty())
            EXPECT_EQ(f.at("image"), d.pages[size_t(s.page)].image);
        else
            EXPECT_TRUE(f.at("image").is_null());
        // A negative index marks a sprite outside a sequence, and a negative duration below marks
        // one without a duration. Zero is a real value for both.
        if (s.index >= 0)
            EXPECT_EQ(f.at("sequence"), (json{{"name", s.sequence}, {"index", s.index}}));
        else
            EXPECT_TRUE(f.at("sequence").is_null());
        if (s.durationMs >= 0)
            EXPECT_EQ(f.at("duration"), s.durationMs);
        else
            EXPECT_TRUE(f.at("duration").is_null());
        // The trim has three outcomes: an object when the sprite has one, no key at all when the
        // descriptor states source sizes but this sprite has no trim, and null when the descriptor
        // states no source sizes.
        if (s.trim) {
            // The parentheses around the braced object keep the macro from splitting it at its
            // commas.
            EXPECT_EQ(f.at("trim"), (json{{"sourceW", s.trim->sourceW},
                                          {"sourceH", s.trim->sourceH},
                                          {"left", s.trim->left},
                                          {"top", s.trim->top}}));
        } else if (d.statesSourceSize) {
            EXPECT_FALSE(f.contains("trim"));
        }
        EXPECT_EQ(f.at("aliases"), json(s.aliases));
        // The third outcome, null: the key is there, but the descriptor gives nothing to fill it.
        if (!s.trim && !d.statesSourceSize) {
            EXPECT_TRUE(f.at("trim").is_null());
        }
        // Thirteen keys are looked up whatever the sprite is, and trim makes fourteen. The lookups
        // above would not notice an additional key; this count does.
        EXPECT_EQ(f.size(), s.trim || !d.statesSourceSize ? 14u : 13u) << f;
    }
}

TEST(ListerJson, ThePackedSheets)
{
    // The plists name no image that is there and have no PNG of their name beside
    // them; the JSON files name their images, which are.
    const struct {
        const char* name;
        // The image file expected beside the descriptor, or nullptr where the document must hold a
        // null sheet.
        const char* sheet;
    } cases[] = {
        {"sheet-format2.plist", nullptr}, {"sheet-format3.plist", nullptr}, {"sheet-hash.json", "sheet.png"},
        {"sheet-array.json", "sheet.png"}, {"multi.json", "multi-0.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = PackedFixture(c.name);
        const json doc = RunJson({file});
        ExpectDescriptor(doc, Read(file));
        // The path comes back as it was passed, in UTF-8, not shortened to the file name.
        EXPECT_EQ(doc.at("descriptor"), file.u8string());
        if (!c.sheet) {
            EXPECT_TRUE(doc.at("sheet").is_null()) << "no image of the descriptor beside it";
        } else {
            // Fatal, because at("file") on a null sheet would throw and hide which value was
            // found.
            ASSERT_TRUE(doc.at("sheet").is_object()) << doc.at("sheet");
            EXPECT_EQ(doc.at("sheet").at("file"), (file.parent_path() / c.sheet).u8string());
        }
    }
}

TEST(ListerJson, TheFormat2SheetAsPacked)
{
    // The packer's frames as the reader by keys reads them, the sheet's size from
    // the PNG of the same name, and with --all the records by line position.
    TempDir dir;
    // Both files are copied under the stem "sheet", since the lister pairs a descriptor with a PNG
    // of its own name. In the fixture folder the stems differ and no sheet would be found.
    const auto plist = dir.Write("sheet.plist", testfiles::ReadAll(PackedFixture("sheet-format2.plist")));
    const auto png = dir.Write("sheet.png", testfiles::ReadAll(PackedFixture("sheet.png")));
    const json doc = RunJson({plist});
    EXPECT_EQ(doc.at("reader"), "plist");
    EXPECT_EQ(doc.at("format"), 2);
    EXPECT_EQ(doc.at("sheet"), (json{{"file", png.u8string()}, {"w", 122}, {"h", 29}}));
    const struct {
        const char* name;
        // w and h are the upright size, also for a rotated frame. hero_tall.png is 8 x 33 at (37,
        // 1): 33 rows down from y = 1 would pass the sheet's height of 29, so on the sheet it
        // covers 33 x 8.
        int x, y, w, h;
        bool rotated;
        // The untrimmed size and where the kept part starts in it. bar_h.png keeps 34 x 4 of 36 x
        // 8 from (1, 2), which leaves one column at the right and two rows at the bottom.
        int sourceW, sourceH, left, top;
    } packed[] = {
        {"bar_h.png", 1, 1, 34, 4, false, 36, 8, 1, 2},
        {"hero_tall.png", 37, 1, 8, 33, true, 10, 34, 1, 1},
        {"tower.png", 1, 7, 10, 28, true, 14, 30, 1, 2},
        {"dot.png", 31, 7, 1, 1, false, 5, 5, 3, 1},
        {"ui/button.png", 72, 1, 24, 10, false, 28, 14, 2, 2},
        {"\xe8\xa7\x92\xe8\x89\xb2/\xe5\x89\x91.png", 98, 11, 7, 23, true, 9, 26, 1, 2},
        {"fx/checker.png", 98, 1, 8, 8, false, 8, 8, 0, 0},
        {"ui/panel.png", 31, 11, 20, 16, false, 20, 16, 0, 0},
        {"tri.png", 53, 11, 16, 16, false, 16, 16, 0, 0},
        {"icons/star.png", 71, 13, 13, 13, false, 17, 17, 1, 3},
        {"icons/heart", 86, 13, 13, 9, true, 13, 12, 0, 2},
        {"ui/slider/knob.png", 1, 19, 9, 9, false, 15, 13, 5, 1},
    };
    const json& frames = doc.at("frames");
    ASSERT_EQ(frames.size(), std::size(packed));
    for (size_t i = 0; i < std::size(packed); ++i) {
        const auto& p = packed[i];
        const json trim = {{"sourceW", p.sourceW}, {"sourceH", p.sourceH}, {"left", p.left}, {"top", p.top}};
        // The whole object is compared, so a missing, renamed or additional key fails as well as a
        // wrong value. The order of the keys does not matter.
        EXPECT_EQ(frames[i], (json{{"index", i},
                                   {"name", p.name},
                                   {"x", p.x},
                                   {"y", p.y},
                                   {"w", p.w},
                                   {"h", p.h},
                                   {"rotated", p.rotated},
                                   {"counterClockwise", false},
                                   {"trim", trim},
                                   {"aliases", json::array()},
                                   {"page", 0},
                                   {"image", nullptr},
                                   {"sequence", nullptr},
                                   {"duration", nullptr}}));
    }
    // With --all the same file goes through the reader by line position, so the expected
    // descriptor has to come from ReadByLinePosition and not from Read.
    const json all = RunJson({"--all", plist});
    const DescriptorRead byLine = ReadByLinePosition(ToCString(plist));
    ASSERT_EQ(byLine.status, DescriptorRead::Read);
    ExpectDescriptor(all, byLine.descriptor, true);
    EXPECT_EQ(all.at("reader"), "positional");
    // The twelve packed frames and the one record that the plain listing leaves out.
    EXPECT_EQ(all.at("frames").size(), std::size(packed) + 1);
}

TEST(ListerJson, EveryDescriptionOfOneSheetGivesTheSameFrames)
{
    // The format 2 frames are the yardstick for the other three files. Their trims are not
    // compared with it, just with one another after the loop.
    const json format2 = RunJson({PackedFixture("sheet-format2.plist")}).at("frames");
    std::vector<json> trims;
    for (const char* name : {"sheet-format3.plist", "sheet-hash.json", "sheet-array.json"}) {
        SCOPED_TRACE(name);
        const auto file = PackedFixture(name);
        // Makes sure the file is read by its keys; records read by line position would not be a
        // fair comparison.
        EXPECT_NE(Read(file).reader, DescriptorReader::Positional);
        const json frames = RunJson({file}).at("frames");
        ASSERT_EQ(frames.size(), format2.size());
        json trim = json::array();
        for (size_t i = 0; i < frames.size(); ++i) {
            for (const char* field : {"name", "x", "y", "w", "h", "rotated"})
                EXPECT_EQ(frames[i].at(field), format2[i].at(field)) << i << " " << field;
            trim.push_back(frames[i].at("trim"));
        }
        // One array per file, in the order of the loop: format 3, hash, array. A fatal failure in
        // the loop leaves the test, so the three entries are there when they are compared.
        trims.push_back(trim);
    }
    EXPECT_EQ(trims[0], trims[1]);
    EXPECT_EQ(trims[0], trims[2]);
}

TEST(ListerJson, OneSheetOfAMultiTextureDescriptor)
{
    // The document lists every page; --image gives the sheet and its size. The rows
    // are the first page's without --image, that sheet's page's with it.
    TempDir dir;
    // The second page's PNG is copied and the first page's is not, so the run without --image
    // finds no sheet for page 0.
    const auto multi = dir.Write("multi.json", testfiles::ReadAll(PackedFixture("multi.json")));
    const auto second = dir.Write("multi-1.png", testfiles::ReadAll(PackedFixture("multi-1.png")));
    const json first = RunJson({multi});
    ExpectDescriptor(first, Read(multi));
    EXPECT_TRUE(first.at("sheet").is_null());
    // The sizes must come from the descriptor itself: multi-0.png is not in the folder, yet its
    // page still has 38 x 40.
    EXPECT_EQ(first.at("pages"), (json::array({{{"image", "multi-0.png"}, {"w", 38}, {"h", 40}},
                                                {{"image", "multi-1.png"}, {"w", 40}, {"h", 35}}})));
    const json chosen = RunJson({"--image", second, multi});
    ExpectDescriptor(chosen, Read(multi));
    // In the document --image changes the sheet and not the frames, which stay those of the whole
    // descriptor.
    EXPECT_EQ(chosen.at("frames"), first.at("frames"));
    // Given an image name, the reader returns the sprites of that page alone. They are the
    // expected rows for the plain listing below.
    const DescriptorRead entry = ReadDescriptor(ToCString(multi), "multi-1.png");
    ASSERT_EQ(entry.status, DescriptorRead::Read);
    ASSERT_EQ(entry.descriptor.sprites.size(), 4u);
    EXPECT_EQ(entry.descriptor.sprites[0].page, 1);
    EXPECT_EQ(chosen.at("sheet"), (json{{"file", second.u8string()}, {"w", 40}, {"h", 35}}));
    // The rows too.
    const ProcessResult rows = RunProcess(Lister(), {"--image", second, multi});
    EXPECT_EQ(rows.exitCode, 0);
    EXPECT_EQ(std::count(rows.out.begin(), rows.out.end(), '\n'), long(entry.descriptor.sprites.size()));
    // The first row begins with "0" and a tab, so a search from offset 2 finds the tab after the
    // name, and the cut holds the index and the name.
    EXPECT_EQ(rows.out.substr(0, rows.out.find('\t', 2)), "0\t" + entry.descriptor.sprites[0].name);
}

TEST(ListerJson, NamesAreEscapedAndUtf8)
{
    TempDir dir;
    // Each entry is name, x, y, w, h, rotated. JSON allows no bare control characters in a string,
    // so if the tab or the \x01 were printed as it is, the parse in RunJson would fail.
    const std::vector<descriptor::Frame> frames = {
        {"quote\"back\\slash.png", 0, 0, 1, 1, false},
        {"tab\there\x01.png", 1, 0, 1, 1, false},
        {"\xE8\xA7\x92\xE8\x89\xB2/\xE5\x89\x91.png", 2, 0, 1, 1, true},
        {"latin \xE9t\xE9.png", 3, 0, 1, 1, false},  // not UTF-8: read one character per byte
        {"", 4, 0, 1, 1, false},
    };
    const auto file = dir.Write("names.plist", descriptor::Plist(frames));
    const json doc = RunJson({file});
    ExpectDescriptor(doc, Read(file));
    EXPECT_EQ(doc.at("frames")[0].at("name"), "quote\"back\\slash.png");
    // The single byte E9 is read as the character U+00E9, which is C3 A9 in UTF-8. The document
    // must hold those two bytes, as a lone E9 would not be valid UTF-8.
    EXPECT_EQ(doc.at("frames")[3].at("name"), "latin \xC3\xA9t\xC3\xA9.png");
}

TEST(ListerJson, ASheetThatIsNoPng)
{
    TempDir dir;
    const auto file = dir.Write("s.plist", descriptor::Plist({{"a", 0, 0, 1, 1, false}}));
    // The text is 24 bytes, as long as the header the size is read from, so it is refused for its
    // content and not for its length.
    dir.Write("s.png", "GIF89a, not a PNG at all");
    const ProcessResult r = RunProcess(Lister(), {"--json", file});
    // An unreadable sheet costs just the sheet: the document is still printed with a null there,
    // the exit code is 0 and the reason goes to the error output.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(json::parse(r.out).at("sheet").is_null());
    EXPECT_NE(r.err.find("not a PNG"), std::string::npos) << r.err;

    // A descriptor that cannot be opened is a failure, and then nothing is printed, not even an
    // empty document.
    const ProcessResult missing = RunProcess(Lister(), {"--json", dir.path() / "missing.plist"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
}

}  // namespace
