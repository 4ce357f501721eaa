// The JSON reader on the sheets of tests/fixtures/packed, made by an independent
// packer from the originals beside them: the hash, array and multi-texture forms
// give the packer's records, and agree with the same packing's format-2 plist as
// the positional reader reads it.
#include "formats/jsonreader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/utf8.h"
#include "plist/plistfile.h"
#include "tests/unit/core/testfiles.h"
#include "tests/unit/formats/jsontest.h"
#include "tests/unit/plist/plisttest.h"

namespace {

// A file of the packed fixtures by its UTF-8 name (which may hold a folder).
std::filesystem::path Packed(const std::string& name)
{
    return RequireFixture(testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/packed") /
                          std::filesystem::u8path(name));
}

JsonResult ReadPacked(const std::string& name, const std::string& imageName = "")
{
    return ReadJson(testfiles::ReadAll(Packed(name)), imageName);
}

// The packing of sheet.png, in the packer's order: name, rectangle (w, h upright),
// rotation, and source size with the trimmed rectangle's place in it.
const std::vector<Sprite>& SheetSprites()
{
    static const std::vector<Sprite> sprites = {
        MakeSprite("bar_h.png", 1, 1, 34, 4, false, Trim(36, 8, 1, 2)),
        MakeSprite("hero_tall.png", 37, 1, 8, 33, true, Trim(10, 34, 1, 1)),
        MakeSprite("tower.png", 1, 7, 10, 28, true, Trim(14, 30, 1, 2)),
        MakeSprite("dot.png", 31, 7, 1, 1, false, Trim(5, 5, 3, 1)),
        MakeSprite("ui/button.png", 72, 1, 24, 10, false, Trim(28, 14, 2, 2)),
        MakeSprite("\xe8\xa7\x92\xe8\x89\xb2/\xe5\x89\x91.png", 98, 11, 7, 23, true,
                   Trim(9, 26, 1, 2)),  // 角色/剑.png
        MakeSprite("fx/checker.png", 98, 1, 8, 8, false, Trim(8, 8, 0, 0)),
        MakeSprite("ui/panel.png", 31, 11, 20, 16, false, Trim(20, 16, 0, 0)),
        MakeSprite("tri.png", 53, 11, 16, 16, false, Trim(16, 16, 0, 0)),
        MakeSprite("icons/star.png", 71, 13, 13, 13, false, Trim(17, 17, 1, 3)),
        MakeSprite("icons/heart", 86, 13, 13, 9, true, Trim(13, 12, 0, 2)),
        MakeSprite("ui/slider/knob.png", 1, 19, 9, 9, false, Trim(15, 13, 5, 1)),
    };
    return sprites;
}

TEST(PackedSheets, HashAndArrayGiveThePackersRecords)
{
    for (const char* file : {"sheet-hash.json", "sheet-array.json"}) {
        const JsonResult r = ReadPacked(file);
        ASSERT_EQ(r.status, JsonResult::Read) << file << ": " << r.reason;
        EXPECT_TRUE(r.hasFrames);
        EXPECT_EQ(r.descriptor.sprites, SheetSprites()) << file;
        EXPECT_EQ(r.texture, -1);
        EXPECT_EQ(r.meta.image, "sheet.png");
        EXPECT_TRUE(r.meta.hasSize);
        EXPECT_EQ(r.meta.w, 122);
        EXPECT_EQ(r.meta.h, 29);
        EXPECT_EQ(r.app, "free-tex-packer-core");
        EXPECT_EQ(r.pixelFormat, "RGBA8888");
        // Whatever name is asked for: only multi-texture files choose by it.
        EXPECT_EQ(ReadPacked(file, "other.png").descriptor.sprites, SheetSprites());
    }
}

// Width and height from a PNG's header.
void PngSize(const std::filesystem::path& file, int& w, int& h)
{
    const std::string bytes = testfiles::ReadAll(file);
    ASSERT_GE(bytes.size(), 24u) << file;
    ASSERT_EQ(bytes.substr(12, 4), "IHDR") << file;
    auto be32 = [&](size_t at) {
        return int((unsigned char)bytes[at] << 24 | (unsigned char)bytes[at + 1] << 16 |
                   (unsigned char)bytes[at + 2] << 8 | (unsigned char)bytes[at + 3]);
    };
    w = be32(16);
    h = be32(20);
}

TEST(PackedSheets, RecordsFitTheirOriginalsAndTheSheet)
{
    int sheetW = 0, sheetH = 0;
    PngSize(Packed("sheet.png"), sheetW, sheetH);
    const JsonResult r = ReadPacked("sheet-array.json");
    ASSERT_EQ(r.status, JsonResult::Read) << r.reason;
    EXPECT_EQ(sheetW, r.meta.w);
    EXPECT_EQ(sheetH, r.meta.h);
    for (const Sprite& s : r.descriptor.sprites) {
        int w = 0, h = 0;
        PngSize(Packed("originals/" + s.name), w, h);
        ASSERT_TRUE(s.trim.has_value()) << s;
        EXPECT_EQ(s.trim->sourceW, w) << s;
        EXPECT_EQ(s.trim->sourceH, h) << s;
        EXPECT_LE(s.trim->left + s.w, w) << s;
        EXPECT_LE(s.trim->top + s.h, h) << s;
        EXPECT_LE(s.x + s.SheetWidth(), sheetW) << s;
        EXPECT_LE(s.y + s.SheetHeight(), sheetH) << s;
    }
}

TEST(PackedSheets, Format2PlistRowsAgreeWithTheJson)
{
    const std::vector<Rec> rows = ParseFile(Packed("sheet-format2.plist"));
    const std::vector<Sprite>& sprites = SheetSprites();
    // The packer's closing section is two lines longer than the packing tool's: one
    // record more than its sprites all the same.
    ASSERT_EQ(rows.size(), sprites.size() + 1);
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Sprite& s = sprites[i];
        EXPECT_EQ(EncodeUtf8(CString(rows[i].name)), s.name) << i;
        EXPECT_EQ(rows[i], (Rec{rows[i].name, s.x, s.y, s.w, s.h, s.rotated})) << i;
    }
}

TEST(PackedSheets, MultiTextureEntriesByImage)
{
    const std::vector<Sprite> first = {
        MakeSprite("bar_h.png", 1, 1, 34, 4, false, Trim(36, 8, 1, 2)),
        MakeSprite("tower.png", 1, 7, 10, 28, false, Trim(14, 30, 1, 2)),
        MakeSprite("ui/button.png", 13, 7, 24, 10, false, Trim(28, 14, 2, 2)),
        MakeSprite("ui/panel.png", 13, 19, 20, 16, true, Trim(20, 16, 0, 0)),
    };
    const std::vector<Sprite> second = {
        MakeSprite("hero_tall.png", 1, 1, 8, 33, false, Trim(10, 34, 1, 1)),
        MakeSprite("\xe8\xa7\x92\xe8\x89\xb2/\xe5\x89\x91.png", 11, 1, 7, 23, true, Trim(9, 26, 1, 2)),
        MakeSprite("icons/star.png", 11, 10, 13, 13, false, Trim(17, 17, 1, 3)),
        MakeSprite("icons/heart", 26, 10, 13, 9, false, Trim(13, 12, 0, 2)),
    };
    const struct {
        const char* asked;
        int texture;
        const std::vector<Sprite>* sprites;
        const char* png;  // the sheet the records belong to
    } cases[] = {
        {"", 0, &first, "multi-0.png"},
        {"multi-0.png", 0, &first, "multi-0.png"},
        {"multi-1.png", 1, &second, "multi-1.png"},
        {"Z:\\work\\MULTI-1.PNG", 1, &second, "multi-1.png"},
    };
    // Every entry is a page: the first entry's frames, then the second's on page 1.
    std::vector<Sprite> every = first;
    for (Sprite s : second) {
        s.page = 1;
        every.push_back(s);
    }
    for (const auto& c : cases) {
        const JsonResult r = ReadPacked("multi.json", c.asked);
        ASSERT_EQ(r.status, JsonResult::Read) << r.reason;
        EXPECT_EQ(r.images, (std::vector<std::string>{"multi-0.png", "multi-1.png"}));
        EXPECT_EQ(r.texture, c.texture) << c.asked;
        EXPECT_EQ(r.descriptor.sprites, every) << c.asked;
        std::vector<Sprite> onPage;
        for (Sprite s : r.descriptor.sprites)
            if (s.page == c.texture) {
                s.page = 0;
                onPage.push_back(s);
            }
        EXPECT_EQ(onPage, *c.sprites) << c.asked;
        ASSERT_EQ(r.descriptor.pages.size(), 2u);
        EXPECT_EQ(r.descriptor.pages[size_t(c.texture)].image, c.png);
        int w = 0, h = 0;
        PngSize(Packed(c.png), w, h);
        EXPECT_EQ(r.sheet.image, c.png);
        EXPECT_TRUE(r.sheet.hasSize);
        EXPECT_EQ(r.sheet.w, w) << c.asked;
        EXPECT_EQ(r.sheet.h, h) << c.asked;
    }
    const JsonResult none = ReadPacked("multi.json", "sheet.png");
    EXPECT_EQ(none.texture, -1);
    EXPECT_EQ(none.descriptor.sprites, every);  // the pages are there; none is this sheet's
}

TEST(PackedSheets, PlistsAreNotJson)
{
    for (const char* file : {"sheet-format2.plist", "sheet-format3.plist"}) {
        const JsonResult r = ReadPacked(file);
        EXPECT_EQ(r.status, JsonResult::NotJson) << file;
        EXPECT_FALSE(r.reason.empty()) << file;
    }
}

}  // namespace
