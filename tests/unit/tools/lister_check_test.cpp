// lumbrack-list --check run as a separate program: clean sheets, a sheet with each
// problem the positional reader can carry, which files it reads, exit codes.
// (Trims and aliases come only from the readers by keys: model/sheetcheck's tests
// cover those problems.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/unit/core/testfiles.h"
#include "tests/unit/plist/descriptor.h"
#include "tests/unit/tools/lister.h"
#include "tests/unit/tools/process.h"

namespace {

using testfiles::Fixture;
using testfiles::TempDir;

ProcessResult Check(const std::filesystem::path& file)
{
    return RunProcess(Lister(), {"--check", file});
}

TEST(ListerCheck, CleanSheets)
{
    for (const char* name : {"blocks9ss.png", "baseResource.png", "CCControlColourPickerSpriteSheet.png",
                             "blocks9ss.plist", "heropk.plist"}) {
        const ProcessResult r = Check(Fixture(name));
        EXPECT_EQ(r.exitCode, 0) << name << "\n" << r.out << r.err;
        EXPECT_EQ(r.out, "") << name;
        EXPECT_EQ(r.err, "") << name;
    }
    TempDir dir;
    dir.Write("sheet.plist", testfiles::ReadAll(PackedFixture("sheet-format2.plist")));
    const ProcessResult packed =
        Check(dir.Write("sheet.png", testfiles::ReadAll(PackedFixture("sheet.png"))));
    EXPECT_EQ(packed.exitCode, 0) << packed.out << packed.err;
    EXPECT_EQ(packed.out, "");
}

TEST(ListerCheck, TheEntryOfTheSheetInAMultiTextureDescriptor)
{
    // NAME.json beside NAME.png: the entry whose image is this sheet is checked.
    TempDir dir;
    dir.Write("multi-1.json", testfiles::ReadAll(PackedFixture("multi.json")));
    const auto second = dir.Write("multi-1.png", testfiles::ReadAll(PackedFixture("multi-1.png")));
    ProcessResult r = Check(second);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    // The first entry's frames reach past this smaller sheet.
    dir.Write("multi-0.json", testfiles::ReadAll(PackedFixture("multi.json")));
    dir.Write("multi-0.png", PngHeader(38, 30));
    r = Check(dir.path() / "multi-0.png");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("outside the 38x30 sheet"), std::string::npos) << r.out;
}

TEST(ListerCheck, ASheetWhosePathIsLongerThan260Characters)
{
    TempDir dir;
    const auto sub = dir.path() / std::string(150, 's');
    ASSERT_TRUE(std::filesystem::create_directory(testfiles::AnyLengthPath(sub)));
    const auto png = sub / (std::string(120, 'p') + ".png");
    ASSERT_GT(testfiles::ToCString(png).GetLength(), 260);
    auto beside = png;
    beside.replace_extension(".plist");
    ASSERT_TRUE(testfiles::WriteAnyLength(beside, descriptor::Plist({{"a.png", 0, 0, 4, 4, false}})));
    ASSERT_TRUE(testfiles::WriteAnyLength(png, PngHeader(3, 4)));
    const ProcessResult r = Check(png);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "frame 0 \"a.png\": outside the 3x4 sheet (columns 0..3, rows 0..3)\n");
}

TEST(ListerCheck, EachProblemOnItsLine)
{
    TempDir dir;
    dir.Write("bad.plist", descriptor::Plist({
                               {"ok.png", 0, 0, 10, 10, false},
                               {"ok.png", 20, 0, 4, 4, false},       // the name of frame 0
                               {"", 30, 0, 2, 2, false},             // no name
                               {"zero.png", 40, 0, 0, 5, false},     // no pixels
                               {"out.png", 60, 20, 8, 8, false},     // past the 64 x 32 sheet
                               {"over.png", 5, 5, 10, 10, false},    // on frame 0
                               {"turned.png", 20, 10, 2, 30, true},  // 30 columns, 2 rows
                               {"under.png", 45, 11, 1, 1, false},   // under the turned one only
                               {"a\"q\tb.png", 50, 0, 2, 2, false},
                               {"a\"q\tb.png", 53, 0, 2, 2, false},
                               {"edge.png", 63, 31, 1, 1, false},  // touches frame 4: no overlap
                           }));
    const auto png = dir.Write("bad.png", PngHeader(64, 32));
    const std::string expected =
        "frames 0 \"ok.png\" and 5 \"over.png\" overlap (columns 5..9, rows 5..9)\n"
        "frame 1 \"ok.png\": same name as frame 0\n"
        "frame 2: empty name\n"
        "frame 3 \"zero.png\": no pixels (size 0x5)\n"
        "frame 4 \"out.png\": outside the 64x32 sheet (columns 60..67, rows 20..27)\n"
        "frames 6 \"turned.png\" and 7 \"under.png\" overlap (columns 45..45, rows 11..11)\n"
        "frame 9 \"a\\\"q\\tb.png\": same name as frame 8\n";
    for (const auto& file : {png, dir.path() / "bad.plist"}) {
        const ProcessResult r = Check(file);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
    }
}

TEST(ListerCheck, ManyOverlapsAreCountedNotAllListed)
{
    // 1,002 frames, each overlapping all the others.
    std::vector<descriptor::Frame> frames;
    for (int i = 0; i < 1002; ++i) frames.push_back({"f" + std::to_string(i) + ".png", i, 0, 2000, 1, false});
    TempDir dir;
    dir.Write("many.plist", descriptor::Plist(frames));
    const ProcessResult r = Check(dir.Write("many.png", PngHeader(3001, 1)));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1001);
    EXPECT_EQ(r.out.rfind("\n500501 more pairs of overlapping frames not listed\n"),
              r.out.size() - std::string("\n500501 more pairs of overlapping frames not listed\n").size())
        << r.out.substr(r.out.size() - 200);
}

TEST(ListerCheck, WhichFilesItReads)
{
    TempDir dir;
    const std::string clean = descriptor::Plist({{"a.png", 0, 0, 4, 4, false}});
    const std::string outside = descriptor::Plist({{"a.png", -1, 0, 4, 4, false}});

    // NAME.plist before NAME.json; NAME.json when there is no NAME.plist.
    const auto png = dir.Write("s.png", PngHeader(4, 4));
    dir.Write("s.plist", outside);
    dir.Write("s.json", "{\"frames\": {}}");
    EXPECT_EQ(Check(png).out, "frame 0 \"a.png\": outside the 4x4 sheet (columns -1..2, rows 0..3)\n");
    std::filesystem::remove(dir.path() / "s.plist");
    EXPECT_EQ(Check(png).exitCode, 0) << "s.json, which holds no frame";

    // No descriptor beside the sheet.
    std::filesystem::remove(dir.path() / "s.json");
    ProcessResult r = Check(png);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no descriptor beside"), std::string::npos) << r.err;

    // A descriptor without a sheet: checked against the sheet's left and top edges only.
    const auto lone = dir.Write("lone.plist", clean);
    r = Check(lone);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no sheet"), std::string::npos) << r.err;
    r = Check(dir.Write("lone.plist", outside));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "frame 0 \"a.png\": outside the sheet (columns -1..2, rows 0..3)\n");

    // A sheet that is no PNG is a problem.
    dir.Write("fake.plist", clean);
    const auto fake = dir.Write("fake.png", "not a PNG, though named so");
    r = Check(fake);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "sheet " + nlohmann::json(fake.u8string()).dump() + ": not a PNG\n");  // quoted as JSON

    // A descriptor that cannot be read.
    r = Check(dir.path() / "missing.plist");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("missing.plist"), std::string::npos) << r.err;
}

}  // namespace
