// Files that are no descriptor, given to every reader of the further formats: each
// must say NotThisFormat and give no records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/csssheet.h"
#include "formats/egretsheet.h"
#include "formats/gdxatlas.h"
#include "formats/godotsheet.h"
#include "formats/unitysheet.h"
#include "tests/unit/formats/formattest.h"

namespace {

using formattest::Fixture;
using formattest::StatusName;

struct Reader {
    const char* name;
    // The five readers share this signature, bytes and length in and a FormatRead out, which lets
    // one loop run them; a file's name never reaches a reader.
    FormatRead (*read)(const char*, size_t);
};

// The names are also keys: the second test finds the reader it expects by comparing them with its
// own table, so a changed spelling here turns that reader's expected Read into NotThisFormat.
const Reader kReaders[] = {
    {"libGDX", ReadGdxAtlas}, {"Unity", ReadUnitySheet}, {"CSS", ReadCssSheet},
    {"Godot", ReadGodotSheet}, {"Egret2D", ReadEgretSheet},
};

TEST(Junk, NoReaderTakesTextThatIsNoDescriptor)
{
    // Holds the name for the messages, then the whole content, loaded once before the readers take
    // turns over it.
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"junk/readme.txt", "junk/settings.ini", "junk/frames.csv", "junk/Makefile",
                             "junk/page.html", "junk/declaration.txt", "junk/picture.svg"})
        files.emplace_back(name, Fixture(name));
    // A long text: the project's own notes; a PNG under another name; a property list.
    files.emplace_back("README.md", testfiles::ReadAll(RequireFixture(
                                        testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/README.md"))));
    files.emplace_back("sheet.png", testfiles::ReadAll(RequireFixture(testfiles::HostPath(
                                        std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/packed/sheet.png"))));
    files.emplace_back("sheet-format2.plist",
                       testfiles::ReadAll(RequireFixture(testfiles::HostPath(
                           std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/packed/sheet-format2.plist"))));
    files.emplace_back("sheet-hash.json",
                       testfiles::ReadAll(RequireFixture(testfiles::HostPath(
                           std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/packed/sheet-hash.json"))));
    files.emplace_back("multi.json", testfiles::ReadAll(RequireFixture(testfiles::HostPath(
                                         std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/packed/multi.json"))));
    for (const auto& file : files) {
        for (const Reader& reader : kReaders) {
            // The length has to travel along because the PNG holds zero bytes, which would end a C
            // string early.
            const FormatRead r = reader.read(file.second.data(), file.second.size());
            EXPECT_EQ(r.status, FormatRead::NotThisFormat)
                << reader.name << " on " << file.first << ": " << StatusName(r.status) << " " << r.reason;
            // Checked apart from the status: a reader that gathered some records before declining
            // would pass the check above.
            EXPECT_TRUE(r.descriptor.sprites.empty()) << reader.name << " on " << file.first;
        }
    }
}

TEST(Junk, EachReaderLeavesTheOthersFormats)
{
    // Eight files meet five readers. The two Aseprite files belong to none of the five, so each
    // must decline them. The two .tpsheet files go to different readers, told apart by content
    // alone.
    const struct {
        const char* file;
        const char* reader;  // the one reader that takes it
    } cases[] = {
        {"gdx-old.atlas", "libGDX"}, {"gdx-new.atlas", "libGDX"}, {"unity-escapes.tpsheet", "Unity"},
        {"css-rotated.css", "CSS"},  {"godot.tpsheet", "Godot"},  {"egret.json", "Egret2D"},
        {"aseprite-hash.json", ""},  {"aseprite-array.json", ""},
    };
    for (const auto& c : cases) {
        const std::string text = Fixture(c.file);
        for (const Reader& reader : kReaders) {
            const FormatRead r = reader.read(text.data(), text.size());
            // Building a std::string makes == compare the letters; two const char pointers would
            // compare addresses.
            const bool mine = std::string(reader.name) == c.reader;
            EXPECT_EQ(r.status, mine ? FormatRead::Read : FormatRead::NotThisFormat)
                << reader.name << " on " << c.file << ": " << r.reason;
        }
    }
}

}  // namespace
