// The finder of a sheet's files: from a sheet, which descriptor and which page; from
// a descriptor, which image; the order and the caps of the look through a folder.
#include "descriptor/sheetfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/utf8.h"
#include "tests/support/xmlatlaswriter.h"
#include "tests/unit/core/testfiles.h"

namespace {

using testfiles::TempDir;
using testfiles::ToCString;

// A one-sprite Starling atlas naming `image`, of `bytes` bytes at least (padded with
// white space after its root).
std::string Atlas(const std::string& image, const std::string& sprite = "hero", size_t bytes = 0)
{
    Sprite s;
    s.name = sprite;
    s.w = s.h = 1;
    std::string text = xmlatlaswriter::WriteStarling({s}, image);
    // White space after the root keeps the XML well-formed, so a padded atlas differs from a short
    // one in size alone. The test before it also keeps the unsigned subtraction from wrapping when
    // the text is already long enough.
    if (text.size() < bytes) text += std::string(bytes - text.size(), ' ');
    return text;
}

// The multi-texture JSON naming two pages.
std::string Multi(const std::string& first, const std::string& second)
{
    // Each page holds one sprite, "a" on the first and "b" on the second. The names go in
    // unescaped, so they must hold no quote or backslash.
    return "{\"textures\": [{\"image\": \"" + first + "\", \"frames\": [{\"filename\": \"a\", \"frame\": "
           "{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}}]}, {\"image\": \"" + second + "\", \"frames\": "
           "[{\"filename\": \"b\", \"frame\": {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}}]}]}";
}

// Goes through UTF-8 so that a name outside ASCII compares the same whatever the width of wchar_t.
std::string NameOf(const CString& path)
{
    return std::filesystem::u8path(EncodeUtf8(path)).filename().u8string();
}

// The page is 0 whenever no descriptor was found or it could not be read.
struct Expect {
    SheetFiles::Status status;
    const char* descriptor;  // file name, or "" for none
    int page;
};

// The descriptor is checked for every status, because an unreadable one is still named in the
// result. Anything other than Found must also carry a reason.
void ExpectFound(const SheetFiles& f, const Expect& e, const std::string& what)
{
    EXPECT_EQ(f.status, e.status) << what << ": " << f.reason;
    EXPECT_EQ(f.descriptorPath.IsEmpty() ? std::string() : NameOf(f.descriptorPath), e.descriptor) << what;
    EXPECT_EQ(f.page, e.page) << what;
    if (f.status != SheetFiles::Found) {
        EXPECT_FALSE(f.reason.empty()) << what;
    }
}

}  // namespace

// The table follows the order of the search. NAME.plist wins by merely existing, even when it
// cannot be read. The other extensions are then tried beside the sheet, and one that fails to read
// is passed over: b.json is junk, so b.xml is taken. Last come the other descriptors in the
// folder, which must name the sheet as a page; the file name is enough, so "sub/y.png" matches
// y.png. By bytes 'Z' (0x5A) sorts before 'a' (0x61), so Z.xml beats a.xml.
TEST(SheetFiles, FromASheet)
{
    const std::string png = "\x89PNG";  // never decoded here
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        const char* sheet;
        Expect expect;
    } cases[] = {
        {"NAME.plist first, whatever else is there",
         {{"a.png", png}, {"a.plist", "not a plist"}, {"a.xml", Atlas("a.png")}}, "a.png",
         {SheetFiles::Unreadable, "a.plist", 0}},
        {"then the first extension that reads",
         {{"b.png", png}, {"b.json", "junk"}, {"b.xml", Atlas("b.png")}, {"b.css", Atlas("b.png")}}, "b.png",
         {SheetFiles::Found, "b.xml", 0}},
        {"beside the sheet, whatever image it names", {{"c.png", png}, {"c.xml", Atlas("")}}, "c.png",
         {SheetFiles::Found, "c.xml", 0}},
        {"a descriptor in the folder that names the sheet as a page",
         {{"game2.png", png}, {"game.json", Multi("game.png", "game2.png")}}, "game2.png",
         {SheetFiles::Found, "game.json", 1}},
        {"its first page", {{"game.png", png}, {"pack.json", Multi("game.png", "game2.png")}}, "game.png",
         {SheetFiles::Found, "pack.json", 0}},
        {"names compared by bytes: upper case first",
         {{"x.png", png}, {"b.xml", Atlas("x.png", "b")}, {"a.xml", Atlas("x.png", "a")},
          {"Z.xml", Atlas("x.png", "Z")}}, "x.png",
         {SheetFiles::Found, "Z.xml", 0}},
        {"a descriptor naming another sheet is passed over",
         {{"y.png", png}, {"a.xml", Atlas("other.png")}, {"b.xml", Atlas("sub/y.png")}}, "y.png",
         {SheetFiles::Found, "b.xml", 0}},
        {"files that are no descriptor by extension are not read",
         {{"z.png", png}, {"a.txt", Atlas("z.png")}}, "z.png", {SheetFiles::NoDescriptor, "", 0}},
    };
    for (const auto& c : cases) {
        // A new folder for each case, since a descriptor left from an earlier one could be found
        // instead.
        TempDir dir;
        for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
        const SheetFiles f = FindForSheet(ToCString(dir.path() / c.sheet));
        ExpectFound(f, c.expect, c.what);
        if (f.status == SheetFiles::Found) {
            // The image stays the sheet that was asked about, even where the descriptor names
            // another path or none.
            EXPECT_EQ(NameOf(f.imagePath), c.sheet) << c.what;
        }
    }
}

TEST(SheetFiles, TheFolderIsReadWithinItsCaps)
{
    // 65 candidates in name order, only the last names the sheet: beyond the cap.
    {
        TempDir dir;
        // Starting at 100 gives every number three digits, so name order equals number order: d100
        // to d163 are 64 files and d164 is the 65th. The sheet s.png is never written; the search
        // needs only its path.
        for (int i = 0; i < 64; ++i) dir.Write("d" + std::to_string(100 + i) + ".xml", Atlas("other.png"));
        dir.Write("d164.xml", Atlas("s.png"));
        EXPECT_EQ(FindForSheet(ToCString(dir.path() / "s.png")).status, SheetFiles::NoDescriptor);
        std::filesystem::remove(dir.path() / "d100.xml");  // now it is the 64th
        const SheetFiles f = FindForSheet(ToCString(dir.path() / "s.png"));
        ExpectFound(f, {SheetFiles::Found, "d164.xml", 0}, "the 64th candidate");
    }
    // A candidate of more than 16 MiB is not read; one of 16 MiB is.
    {
        TempDir dir;
        // A valid atlas that names the sheet, so nothing but its size can rule it out.
        dir.Write("big.xml", Atlas("s.png", "hero", size_t(17) << 20));
        EXPECT_EQ(FindForSheet(ToCString(dir.path() / "s.png")).status, SheetFiles::NoDescriptor);
        // Replaces the same file with one of exactly 16,777,216 bytes, which shows that the limit
        // itself is still accepted.
        dir.Write("big.xml", Atlas("s.png", "hero", size_t(16) << 20));
        ExpectFound(FindForSheet(ToCString(dir.path() / "s.png")), {SheetFiles::Found, "big.xml", 0}, "16 MiB");
    }
}

// The first three cases take away one image at a time, so each shows the next choice: the written
// path, its bare file name, then the descriptor's own name with .png. When none exists, the result
// is NoImage but the path still holds that last candidate. Page 5 of a two-page file gives page 0.
TEST(SheetFiles, FromADescriptor)
{
    const struct {
        const char* what;
        std::vector<std::string> files;  // besides the descriptor
        std::string descriptor;
        int page;
        SheetFiles::Status status;
        const char* image;  // the path found, relative to the folder
        int pageFound;
    } cases[] = {
        {"the path as written", {"sub/hero.png", "hero.png", "atlas.png"}, Atlas("sub/hero.png"), 0,
         SheetFiles::Found, "sub/hero.png", 0},
        {"then its bare file name", {"hero.png", "atlas.png"}, Atlas("sub/hero.png"), 0, SheetFiles::Found,
         "hero.png", 0},
        {"then NAME.png", {"atlas.png"}, Atlas("sub/hero.png"), 0, SheetFiles::Found, "atlas.png", 0},
        {"NAME.png when it names none", {"atlas.png"}, Atlas(""), 0, SheetFiles::Found, "atlas.png", 0},
        {"none there", {}, Atlas("hero.png"), 0, SheetFiles::NoImage, "atlas.png", 0},
        {"the first page", {"p0.png", "p1.png"}, Multi("p0.png", "p1.png"), 0, SheetFiles::Found, "p0.png", 0},
        {"a page asked for", {"p0.png", "p1.png"}, Multi("p0.png", "p1.png"), 1, SheetFiles::Found, "p1.png", 1},
        {"a page beyond the last: the first", {"p0.png"}, Multi("p0.png", "p1.png"), 5, SheetFiles::Found,
         "p0.png", 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Made for every case, because writing "sub/hero.png" would fail without its folder.
        std::filesystem::create_directories(dir.path() / "sub");
        for (const std::string& f : c.files) dir.Write(f, "\x89PNG");
        const std::filesystem::path descriptor = dir.Write("atlas.xml", c.descriptor);
        const SheetFiles f = FindForDescriptor(ToCString(descriptor), c.page);
        EXPECT_EQ(f.status, c.status) << c.what << ": " << f.reason;
        EXPECT_EQ(f.page, c.pageFound) << c.what;
        EXPECT_EQ(std::filesystem::u8path(EncodeUtf8(f.imagePath)), dir.path() / c.image) << c.what;
        // Holds for NoImage too: a missing image does not spoil the descriptor, whose content is
        // still delivered.
        EXPECT_EQ(f.read.status, DescriptorRead::Read) << c.what;
    }
    // A descriptor that does not read says why.
    TempDir dir;
    // Well-formed XML with a foreign root, so it is turned down for what it says and not for its
    // syntax.
    const SheetFiles junk = FindForDescriptor(ToCString(dir.Write("junk.xml", "<html/>")));
    EXPECT_EQ(junk.status, SheetFiles::Unreadable);
    EXPECT_NE(junk.reason.find("not a sprite-sheet descriptor"), std::string::npos) << junk.reason;
}
