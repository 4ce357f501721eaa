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
    args.insert(args.begin(), "--json");
    const ProcessResult r = RunProcess(Lister(), args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    json doc;
    try {
        doc = json::parse(r.out);
    } catch (const json::exception& e) {
        ADD_FAILURE() << "not JSON: " << e.what() << "\n" << r.out;
    }
    return doc;
}

Descriptor Read(const std::filesystem::path& file)
{
    const DescriptorRead read = ReadDescriptor(ToCString(file));
    EXPECT_EQ(read.status, DescriptorRead::Read) << read.reason;
    return read.descriptor;
}

const char* ReaderWord(DescriptorReader reader)
{
    return reader == DescriptorReader::Positional  ? "positional"
           : reader == DescriptorReader::PlistKeys ? "plist"
                                                   : "json";
}

// The document holds exactly what the descriptor holds: every field of every frame.
void ExpectDescriptor(const json& doc, const Descriptor& d, bool all = false)
{
    EXPECT_EQ(doc.at("reader"), ReaderWord(d.reader));
    EXPECT_EQ(doc.at("format"), d.format);
    const json& frames = doc.at("frames");
    const size_t count = all ? d.sprites.size() : d.SpriteCount();
    ASSERT_EQ(frames.size(), count);
    for (size_t i = 0; i < count; ++i) {
        const Sprite& s = d.sprites[i];
        const json& f = frames[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(f.at("index"), i);
        EXPECT_EQ(f.at("name"), s.name);
        EXPECT_EQ(f.at("x"), s.x);
        EXPECT_EQ(f.at("y"), s.y);
        EXPECT_EQ(f.at("w"), s.w);
        EXPECT_EQ(f.at("h"), s.h);
        EXPECT_EQ(f.at("rotated"), s.rotated);
        if (s.trim) {
            EXPECT_EQ(f.at("trim"), (json{{"sourceW", s.trim->sourceW},
                                          {"sourceH", s.trim->sourceH},
                                          {"left", s.trim->left},
                                          {"top", s.trim->top}}));
        } else {
            EXPECT_FALSE(f.contains("trim"));
        }
        EXPECT_EQ(f.at("aliases"), json(s.aliases));
        EXPECT_EQ(f.size(), s.trim ? 9u : 8u) << f;
    }
}

TEST(ListerJson, ThePackedSheets)
{
    for (const char* name : {"sheet-format2.plist", "sheet-format3.plist", "sheet-hash.json",
                             "sheet-array.json", "multi.json"}) {
        SCOPED_TRACE(name);
        const auto file = PackedFixture(name);
        const json doc = RunJson({file});
        ExpectDescriptor(doc, Read(file));
        EXPECT_EQ(doc.at("descriptor"), file.u8string());
        EXPECT_TRUE(doc.at("sheet").is_null()) << "no PNG of the same name beside";
    }
}

TEST(ListerJson, TheFormat2SheetAsPacked)
{
    // The packer's frames as the reader by keys reads them, the sheet's size from
    // the PNG of the same name, and with --all the records by line position.
    TempDir dir;
    const auto plist = dir.Write("sheet.plist", testfiles::ReadAll(PackedFixture("sheet-format2.plist")));
    const auto png = dir.Write("sheet.png", testfiles::ReadAll(PackedFixture("sheet.png")));
    const json doc = RunJson({plist});
    EXPECT_EQ(doc.at("reader"), "plist");
    EXPECT_EQ(doc.at("format"), 2);
    EXPECT_EQ(doc.at("sheet"), (json{{"file", png.u8string()}, {"w", 122}, {"h", 29}}));
    const struct {
        const char* name;
        int x, y, w, h;
        bool rotated;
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
        EXPECT_EQ(frames[i], (json{{"index", i},
                                   {"name", p.name},
                                   {"x", p.x},
                                   {"y", p.y},
                                   {"w", p.w},
                                   {"h", p.h},
                                   {"rotated", p.rotated},
                                   {"trim", trim},
                                   {"aliases", json::array()}}));
    }
    const json all = RunJson({"--all", plist});
    const DescriptorRead byLine = ReadByLinePosition(ToCString(plist));
    ASSERT_EQ(byLine.status, DescriptorRead::Read);
    ExpectDescriptor(all, byLine.descriptor, true);
    EXPECT_EQ(all.at("reader"), "positional");
    EXPECT_EQ(all.at("frames").size(), std::size(packed) + 1);
}

TEST(ListerJson, EveryDescriptionOfOneSheetGivesTheSameFrames)
{
    const json format2 = RunJson({PackedFixture("sheet-format2.plist")}).at("frames");
    std::vector<json> trims;
    for (const char* name : {"sheet-format3.plist", "sheet-hash.json", "sheet-array.json"}) {
        SCOPED_TRACE(name);
        const auto file = PackedFixture(name);
        EXPECT_NE(Read(file).reader, DescriptorReader::Positional);
        const json frames = RunJson({file}).at("frames");
        ASSERT_EQ(frames.size(), format2.size());
        json trim = json::array();
        for (size_t i = 0; i < frames.size(); ++i) {
            for (const char* field : {"name", "x", "y", "w", "h", "rotated"})
                EXPECT_EQ(frames[i].at(field), format2[i].at(field)) << i << " " << field;
            trim.push_back(frames[i].at("trim"));
        }
        trims.push_back(trim);
    }
    EXPECT_EQ(trims[0], trims[1]);
    EXPECT_EQ(trims[0], trims[2]);
}

TEST(ListerJson, OneSheetOfAMultiTextureDescriptor)
{
    // Without --image the first entry; with it, that sheet's entry and its size.
    TempDir dir;
    const auto multi = dir.Write("multi.json", testfiles::ReadAll(PackedFixture("multi.json")));
    const auto second = dir.Write("multi-1.png", testfiles::ReadAll(PackedFixture("multi-1.png")));
    const json first = RunJson({multi});
    ExpectDescriptor(first, Read(multi));
    EXPECT_TRUE(first.at("sheet").is_null());
    const json chosen = RunJson({"--image", second, multi});
    const DescriptorRead entry = ReadDescriptor(ToCString(multi), "multi-1.png");
    ASSERT_EQ(entry.status, DescriptorRead::Read);
    ExpectDescriptor(chosen, entry.descriptor);
    EXPECT_NE(chosen.at("frames"), first.at("frames"));
    EXPECT_EQ(chosen.at("sheet"), (json{{"file", second.u8string()}, {"w", 40}, {"h", 35}}));
    // The rows too.
    const ProcessResult rows = RunProcess(Lister(), {"--image", second, multi});
    EXPECT_EQ(rows.exitCode, 0);
    EXPECT_EQ(std::count(rows.out.begin(), rows.out.end(), '\n'), long(entry.descriptor.sprites.size()));
    EXPECT_EQ(rows.out.substr(0, rows.out.find('\t', 2)), "0\t" + entry.descriptor.sprites[0].name);
}

TEST(ListerJson, NamesAreEscapedAndUtf8)
{
    TempDir dir;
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
    EXPECT_EQ(doc.at("frames")[3].at("name"), "latin \xC3\xA9t\xC3\xA9.png");
}

TEST(ListerJson, ASheetThatIsNoPng)
{
    TempDir dir;
    const auto file = dir.Write("s.plist", descriptor::Plist({{"a", 0, 0, 1, 1, false}}));
    dir.Write("s.png", "GIF89a, not a PNG at all");
    const ProcessResult r = RunProcess(Lister(), {"--json", file});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(json::parse(r.out).at("sheet").is_null());
    EXPECT_NE(r.err.find("not a PNG"), std::string::npos) << r.err;

    const ProcessResult missing = RunProcess(Lister(), {"--json", dir.path() / "missing.plist"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
}

}  // namespace
