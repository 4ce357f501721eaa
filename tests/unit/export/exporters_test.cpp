// Sheets an independent packer wrote in each of its eighteen export formats (see
// tests/fixtures/packed/README.md), read by content through the one reader choice:
// every sprite is listed with the rectangle the packer placed it at, and cut out of
// its sheet it is its original again, pixel for pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "codec/png.h"
#include "descriptor/descriptor.h"
#include "descriptor/sheetfiles.h"
#include "export/cutframe.h"
#include "framework/core/utf8.h"
#include "tests/unit/core/testfiles.h"

namespace {

using nlohmann::json;

// The name is relative to the fixture folder and is read as UTF-8, so sprite names taken from the
// JSON can be passed on as part of a path.
std::filesystem::path Packed(const std::string& name)
{
    return RequireFixture(testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/packed") /
                          std::filesystem::u8path(name));
}

CString PathText(const std::filesystem::path& p)
{
    return testfiles::ToCString(p);
}

// The packer's own JSON array of the same packing: name -> frame.
const std::map<std::string, json>& Expected(const std::string& mode)
{
    // Each expected file is parsed on first use and kept for the later cases of the same mode. The
    // returned reference stays valid while other modes are added, because std::map does not move
    // its elements.
    static std::map<std::string, std::map<std::string, json>> byMode;
    std::map<std::string, json>& frames = byMode[mode];
    if (frames.empty()) {
        const json doc = json::parse(testfiles::ReadAll(Packed("exporters/expected-" + mode + ".json")));
        for (const json& f : doc.at("frames")) frames[f.at("filename").get<std::string>()] = f;
    }
    return frames;
}

Image Decode(const std::filesystem::path& path)
{
    Image image;
    std::string error;
    // A failed read is recorded but does not stop the function, since gtest's ASSERT macros cannot
    // be used where a value is returned. The caller then gets the image in whatever state it was
    // left.
    EXPECT_TRUE(DecodePng(PathText(path), image, error)) << path << ": " << error;
    return image;
}

// Equal where either is visible; fully transparent pixels count as equal whatever
// their colour.
bool SamePixels(const Image& a, const Image& b, std::string& where)
{
    // The sizes must be compared first: the loop below runs over the bounds of a and reads b at
    // the same positions.
    if (a.width != b.width || a.height != b.height) {
        where = "size " + std::to_string(a.width) + "x" + std::to_string(a.height) + " != " +
                std::to_string(b.width) + "x" + std::to_string(b.height);
        return false;
    }
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint8_t* p = a.Row(y) + size_t(x) * 4;
            const uint8_t* q = b.Row(y) + size_t(x) * 4;
            // Both alpha bytes must be zero to skip the pixel. If just one is, the comparison
            // below finds the difference in the alpha byte itself.
            if (p[3] == 0 && q[3] == 0) continue;
            if (std::memcmp(p, q, 4) != 0) {
                where = "pixel " + std::to_string(x) + "," + std::to_string(y);
                return false;
            }
        }
    return true;
}

}  // namespace

TEST(Exporters, EverySpriteListedAndUnpackedExactly)
{
    const struct {
        const char* descriptor;
        const char* mode;  // what the packer was allowed: expected-MODE.json
        DescriptorReader reader;
    } cases[] = {
        {"jsonhash.json", "rotate-trim", DescriptorReader::Json},
        {"jsonarray.json", "rotate-trim", DescriptorReader::Json},
        {"pixi.json", "rotate-trim", DescriptorReader::Json},
        {"phaserhash.json", "rotate-trim", DescriptorReader::Json},
        {"phaserarray.json", "rotate-trim", DescriptorReader::Json},
        {"phaser3.json", "rotate-trim", DescriptorReader::Json},
        {"unreal.paper2dsprites", "rotate-trim", DescriptorReader::Paper2D},
        {"cocos2d.plist", "rotate-trim", DescriptorReader::PlistKeys},
        {"starling.xml", "rotate-trim", DescriptorReader::Starling},
        {"xml.xml", "rotate-trim", DescriptorReader::XmlGeneric},
        {"uikit.plist", "trim", DescriptorReader::UIKit},
        {"spine.atlas", "plain", DescriptorReader::LibGdx},
        {"godotatlas.tpsheet", "plain", DescriptorReader::Godot},
        {"godottileset.tpset", "plain", DescriptorReader::Godot},
        {"unity3d.tpsheet", "plain", DescriptorReader::Unity},
        {"egret2d.json", "plain", DescriptorReader::Egret2D},
        {"css.css", "plain", DescriptorReader::Css},
        {"oldcss.css", "plain", DescriptorReader::Css},
    };
    PngSession session;
    int checked = 0;
    // An ASSERT returns from the function it stands in, which here is the lambda, so the loop goes
    // on with the next descriptor.
    for (const auto& c : cases) [&] {  // a failed assertion ends this case alone
        SCOPED_TRACE(c.descriptor);
        const std::filesystem::path file = Packed(std::string("exporters/") + c.descriptor);
        // Only the descriptor's path is given. Which reader fits and which image belongs to it
        // must both come out of this call, and both are checked below.
        const SheetFiles found = FindForDescriptor(PathText(file));
        ASSERT_EQ(found.status, SheetFiles::Found) << found.reason;
        const std::string stem = file.stem().u8string();
        EXPECT_EQ(std::filesystem::u8path(EncodeUtf8(found.imagePath)).filename().u8string(), stem + ".png");
        const Descriptor& d = found.read.descriptor;
        EXPECT_EQ(d.reader, c.reader);
        const Image sheet = Decode(Packed("exporters/" + stem + ".png"));

        const std::map<std::string, json>& expected = Expected(c.mode);
        // Needed before the loop, which runs over the sprites that were read: one missing from the
        // descriptor would otherwise go unnoticed.
        ASSERT_EQ(d.SpriteCount(), expected.size());
        const bool unity = c.reader == DescriptorReader::Unity;
        for (const Sprite& s : d.sprites) {
            // Unity's writer turns '/' into '-', which cannot be undone.
            std::string name;
            // Because the change cannot be undone, each original name is converted forward and
            // compared: "a/b.png" is looked for as "a-b.png". For the other readers the name must
            // match as it stands. What is kept is the original name, which also finds the expected
            // frame and the original image.
            for (const auto& [original, frame] : expected) {
                std::string written = original;
                if (unity)
                    for (char& ch : written)
                        if (ch == '/') ch = '-';
                if (written == s.name) name = original;
            }
            ASSERT_FALSE(name.empty()) << "unknown sprite " << s.name;
            const json& f = expected.at(name);
            EXPECT_EQ(s.x, f.at("frame").at("x").get<int>()) << name;
            EXPECT_EQ(s.y, f.at("frame").at("y").get<int>()) << name;
            // Width and height are compared without swapping for rotated sprites too, so the
            // reader must deliver the upright size that CutFrame works with.
            EXPECT_EQ(s.w, f.at("frame").at("w").get<int>()) << name;
            EXPECT_EQ(s.h, f.at("frame").at("h").get<int>()) << name;
            EXPECT_EQ(s.rotated, f.at("rotated").get<bool>()) << name;

            Image cut;
            std::string error;
            // Untrimming is on so that a trimmed sprite gets its margins back; without them its
            // size would already differ from the original's.
            ASSERT_TRUE(CutFrame(sheet, s, CutOptions{true}, cut, error)) << name << ": " << error;
            std::string where;
            EXPECT_TRUE(SamePixels(cut, Decode(Packed("originals/" + name)), where)) << name << ": " << where;
        }
        ++checked;
    }();
    // A case that ended early at an ASSERT never reached the increment, so this count also shows
    // that all eighteen were run to their end.
    EXPECT_EQ(checked, 18);
}
