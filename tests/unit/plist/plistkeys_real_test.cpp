// The reader by keys on the real descriptors (and the small ones): every record
// equals what tests/fixtures/plist/make_expected.py made of Python's plistlib
// reading of the same file (tests/fixtures/plist/expected/*.tsv).
#include "plist/plistkeys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/plist/spritetest.h"

namespace {

// Empty parts are kept, so n separators give n + 1 parts: "a", tab, tab, "b" becomes "a", "", "b",
// and an empty line becomes one empty part. ParseExpected counts columns on that basis.
std::vector<std::string> Split(const std::string& line, char by)
{
    // One empty part is there from the start, so back() is valid before the first separator.
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == by)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// An escaped t, n or r becomes the control character, and any other escaped character stands for
// itself, so two backslashes give one. A single backslash at the very end is kept. Call it after
// Split, since a tab it restores would otherwise be taken for a column border.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

struct Expected {
    // Stays -1 when the file could not be parsed, which ExpectAsPlistlib tests first.
    int format = -1;
    bool hasFrames = false;
    size_t count = 0;
    std::vector<Sprite> sprites;
};

// The first line must have six columns and begin with "format"; the values are taken from columns
// 1, 3 and 5. A bad header or a malformed row gives format -1 rather than a partial list, while a
// column that is no number makes std::stoi throw.
Expected ParseExpected(const std::string& tsv)
{
    Expected e;
    std::istringstream in(tsv);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> head = Split(line, '\t');
    if (head.size() != 6 || head[0] != "format") return e;
    e.format = std::stoi(head[1]);
    e.hasFrames = head[3] == "1";
    e.count = size_t(std::stoul(head[5]));
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Split(line, '\t');
        // Seven columns are required: name, x, y, w, h, the rotation flag and the trim. Whatever
        // follows is one alias per column.
        if (f.size() < 7) return Expected();
        Sprite s = MakeSprite(Unescape(f[0]), std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]),
                              std::stoi(f[4]), f[5] == "1");
        // "-" means a sprite without trim, which is not the same as a trim of zeros. Otherwise the
        // four numbers are source width, source height, left and top.
        if (f[6] != "-") {
            const std::vector<std::string> t = Split(f[6], ',');
            if (t.size() != 4) return Expected();
            s.trim = Trim(std::stoi(t[0]), std::stoi(t[1]), std::stoi(t[2]), std::stoi(t[3]));
        }
        for (size_t k = 7; k < f.size(); ++k) s.aliases.push_back(Unescape(f[k]));
        e.sprites.push_back(s);
    }
    return e;
}

// A failed ASSERT leaves only this function, so the loops that call it go on to the next file.
void ExpectAsPlistlib(const std::string& plist, const std::string& tsv)
{
    const Expected want = ParseExpected(FixtureBytes(tsv));
    ASSERT_GE(want.format, 0) << tsv << " is no expectation file";
    // The count in the header shows up an expectation file that lost rows.
    ASSERT_EQ(want.sprites.size(), want.count) << tsv;
    const std::string bytes = FixtureBytes(plist);
    const PlistKeysResult r = ReadPlistKeys(bytes.data(), bytes.size());
    ASSERT_EQ(r.status, PlistKeysResult::Read) << plist << ": " << r.reason;
    EXPECT_EQ(r.descriptor.format, want.format) << plist;
    EXPECT_EQ(r.hasFrames, want.hasFrames) << plist;
    // The loop below indexes both lists, so unequal sizes must stop here.
    ASSERT_EQ(r.descriptor.sprites.size(), want.sprites.size()) << plist;
    for (size_t i = 0; i < want.sprites.size(); ++i)
        EXPECT_EQ(r.descriptor.sprites[i], want.sprites[i]) << plist << " #" << i;
}

TEST(PlistKeysReal, EveryRealDescriptorReadsAsPlistlibReadsIt)
{
    const std::filesystem::path real =
        testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/real");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(real))
        if (entry.path().extension() == ".plist") names.push_back(entry.path().stem().string());
    // Without a fixed number, an empty or incomplete directory would let the test pass with
    // nothing compared. Adding a real descriptor means changing this number and adding its .tsv
    // file.
    ASSERT_EQ(names.size(), 11u) << real;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ExpectAsPlistlib("real/" + name + ".plist", "plist/expected/" + name + ".tsv");
    }
}

TEST(PlistKeysReal, SmallDescriptorsReadAsPlistlibReadsThem)
{
    for (const char* name : {"format0", "format1", "format2", "format3", "names"}) {
        SCOPED_TRACE(name);
        ExpectAsPlistlib(std::string("plist/") + name + ".plist",
                         std::string("plist/expected/small-") + name + ".tsv");
    }
}

TEST(PlistKeysReal, SpotChecksOfTheQuirks)
{
    // The expected values are written out here, so these cases do not depend on the .tsv files or
    // on ParseExpected.
    const struct {
        const char* file;
        size_t index;
        Sprite sprite;
    } cases[] = {
        // Format 0 with a negative originalHeight.
        {"real/grossini.plist", 0,
         MakeSprite("grossini_dance_01.png", 347, 1, 51, 109, false, Trim(85, 121, 17, 7))},
        // Format 3 whose rotated textureRect is written turned ({{2,125},{121,85}}).
        {"real/grossini-generic.plist", 0,
         MakeSprite("grossini_dance_generic_01.png", 2, 125, 85, 121, true, Trim(85, 121, 0, 0))},
        {"real/grossini-aliases.plist", 0,
         MakeSprite("grossini_dance_01.png", 2, 2, 51, 109, false, Trim(85, 121, 17, 7), {"dance_01"})},
        // Spaces after commas; sourceColorRect says left 1 where the offset gives 0.5.
        {"real/crystals.plist", 0, MakeSprite("crystals/0.png", 1, 167, 39, 38, true, Trim(40, 40, 1, 1))},
        // UTF-8 BOM and a Chinese name.
        {"real/horse0.plist", 0,
         MakeSprite("\xE4\xBD\x8D\xE5\x9B\xBE 8.png", 0, 0, 40, 45, false, Trim(40, 45, 0, 0))},
    };
    for (const auto& c : cases) {
        const std::string bytes = FixtureBytes(c.file);
        const PlistKeysResult r = ReadPlistKeys(bytes.data(), bytes.size());
        // A failed read that leaves no sprites stops here instead of being indexed.
        ASSERT_LT(c.index, r.descriptor.sprites.size()) << c.file;
        EXPECT_EQ(r.descriptor.sprites[c.index], c.sprite) << c.file;
    }
}

}  // namespace
