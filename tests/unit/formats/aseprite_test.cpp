// Aseprite and Paper2D sheets through the JSON reader: durations, frame tags, the
// reader named by the content, and both readings (one pass, library) alike.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/jsonreader.h"
#include "tests/unit/core/testfiles.h"
#include "tests/unit/formats/jsontest.h"

namespace {

// The path starts from the source folder set at build time, so the tests find the fixtures
// whatever folder they are run from.
std::string FormatsFixture(const std::string& name)
{
    return testfiles::ReadAll(RequireFixture(
        testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/formats/" + name)));
}

// The reading of `text`, after checking that the one-pass scanner reads it (not
// declining) exactly as the library does.
JsonResult ReadBothWays(const std::string& text)
{
    // An empty optional means the scanner declined the text and left it to the library.
    const std::optional<JsonResult> fast = ReadJsonInOnePass(text.data(), text.size());
    EXPECT_TRUE(fast.has_value()) << "declined: " << text.substr(0, 200);
    const JsonResult library = ReadJsonWithLibrary(text.data(), text.size());
    // The expectation above does not end the function, so a declined text must be kept from being
    // dereferenced here.
    if (fast) ExpectSameResult(*fast, library, text.substr(0, 200));
    // The library's reading is returned, so a test's own checks still mean something when the
    // scanner declined.
    return library;
}

Sprite Timed(Sprite s, int ms)
{
    s.durationMs = ms;
    return s;
}

FrameTag Tag(const std::string& name, int from, int to, FrameTag::Direction direction)
{
    FrameTag t;
    t.name = name;
    t.from = from;
    t.to = to;
    t.direction = direction;
    return t;
}

TEST(Aseprite, HashAndArrayKeepDurationsTagsAndTheFileOrder)
{
    // The file lists 10, 2, 1, 0. Sorting by name would give 0, 1, 10, 2, and the tags' frame
    // numbers would then point at other frames.
    const std::vector<Sprite> want = {
        Timed(MakeSprite("hero 10.aseprite", 0, 0, 32, 32, false, Trim(32, 32, 0, 0)), 100),
        Timed(MakeSprite("hero 2.aseprite", 32, 0, 30, 28, false, Trim(32, 32, 1, 3)), 150),
        Timed(MakeSprite("hero 1.aseprite", 64, 0, 32, 32, false, Trim(32, 32, 0, 0)), 200),
        Timed(MakeSprite("hero 0.aseprite", 96, 0, 32, 32, false, Trim(32, 32, 0, 0)), 250),
    };
    // From and to are positions in the frame order above, both ends included, and tags may
    // overlap: "bounce" spans all four frames and shares them with the others.
    const std::vector<FrameTag> tags = {
        Tag("idle", 0, 1, FrameTag::Forward),
        Tag("walk", 1, 3, FrameTag::Reverse),
        Tag("bounce", 0, 3, FrameTag::PingPong),
        Tag("back \xE2\x86\x90", 2, 3, FrameTag::PingPongReverse),
    };
    // The same sheet stored as an object keyed by name and as an array must give equal
    // descriptors.
    for (const char* file : {"aseprite-hash.json", "aseprite-array.json"}) {
        const JsonResult r = ReadBothWays(FormatsFixture(file));
        ASSERT_EQ(r.status, JsonResult::Read) << file << ": " << r.reason;
        EXPECT_EQ(r.descriptor.reader, DescriptorReader::Aseprite) << file;
        EXPECT_EQ(r.descriptor.sprites, want) << file;
        EXPECT_TRUE(r.descriptor.frameTags == tags) << file;
        EXPECT_EQ(r.meta.image, "hero.png");
        EXPECT_EQ(r.pixelFormat, "I8");
    }
}

TEST(Aseprite, TheExampleOfTheFormat)
{
    const JsonResult r = ReadBothWays(
        R"({"frames": [{"filename": "hero 0.aseprite", "frame": {"x": 0, "y": 0, "w": 32, "h": 32}, "rotated": false,
   "trimmed": false, "spriteSourceSize": {"x": 0, "y": 0, "w": 32, "h": 32}, "sourceSize": {"w": 32, "h": 32},
   "duration": 100}],
 "meta": {"app": "https://www.aseprite.org/", "image": "hero.png", "size": {"w": 32, "h": 32}, "scale": "1",
   "frameTags": [{"name": "idle", "from": 0, "to": 0, "direction": "pingpong"}]}})");
    ASSERT_EQ(r.status, JsonResult::Read) << r.reason;
    EXPECT_EQ(r.descriptor.reader, DescriptorReader::Aseprite);
    // The frame says it is not trimmed but states its source size, so the sprite still has a trim
    // record, with the full size and no offset.
    EXPECT_EQ(r.descriptor.sprites,
              std::vector<Sprite>{Timed(MakeSprite("hero 0.aseprite", 0, 0, 32, 32, false, Trim(32, 32, 0, 0)), 100)});
    EXPECT_TRUE(r.descriptor.frameTags == std::vector<FrameTag>{Tag("idle", 0, 0, FrameTag::PingPong)});
}

TEST(Aseprite, TheReaderIsNamedByTheContent)
{
    const std::string frame = R"({"frame":{"x":1,"y":2,"w":3,"h":4}})";
    // Aseprite is recognised by its name in meta's app, by a duration that is a number, or by
    // frameTags, layers or slices in meta, even when empty. Paper2D needs exactly "paper2d" as
    // meta's target, so "Paper2D-ish" stays plain JSON. The last row has both a duration and that
    // target, and the duration wins. The same keys outside meta or a frame count for nothing.
    const struct {
        std::string text;
        DescriptorReader reader;
    } cases[] = {
        {R"({"frames":{"a":)" + frame + "}}", DescriptorReader::Json},
        {R"({"frames":{"a":)" + frame + R"(},"meta":{"app":"https://www.aseprite.org/"}})", DescriptorReader::Aseprite},
        {R"({"frames":{"a":)" + frame + R"(},"meta":{"app":"Aseprite 1.2"}})", DescriptorReader::Aseprite},
        {R"({"frames":{"a":{"duration":7}}})", DescriptorReader::Aseprite},
        {R"({"frames":[{"duration":7.5}]})", DescriptorReader::Aseprite},
        {R"({"frames":{"a":{"duration":"7"}}})", DescriptorReader::Json},  // no number: no duration
        {R"({"frames":{"a":)" + frame + R"(},"meta":{"frameTags":[]}})", DescriptorReader::Aseprite},
        {R"({"frames":{"a":)" + frame + R"(},"meta":{"layers":[]}})", DescriptorReader::Aseprite},
        {R"({"frames":{"a":)" + frame + R"(},"meta":{"slices":[]}})", DescriptorReader::Aseprite},
        {R"({"frames":{"a":)" + frame + R"(},"meta":{"target":"paper2d"}})", DescriptorReader::Paper2D},
        {R"({"frames":{"a":)" + frame + R"(},"meta":{"target":"Paper2D-ish"}})", DescriptorReader::Json},
        {R"({"frames":{"a":)" + frame + R"(},"duration":5,"frameTags":[{}]})", DescriptorReader::Json},  // not meta's
        {R"({"frames":{"a":{"duration":1}},"meta":{"target":"paper2d"}})", DescriptorReader::Aseprite},
    };
    for (const auto& c : cases) {
        const JsonResult r = ReadBothWays(c.text);
        ASSERT_EQ(r.status, JsonResult::Read) << c.text << ": " << r.reason;
        EXPECT_EQ(r.descriptor.reader, c.reader) << c.text;
    }
}

TEST(Aseprite, DurationsAndTagsAsWritten)
{
    // Odd values are bent into range or passed over, not refused: the 7 among the tags is dropped,
    // the unknown "repeat" is ignored, and of the two names in the last tag the later one, "z",
    // counts.
    const JsonResult r = ReadBothWays(
        R"({"frames":[{"filename":"a","duration":-0.9},{"filename":"b"},{"filename":"c","duration":1e12}],
            "meta":{"frameTags":[{"direction":"sideways","to":9.9},{"name":"x","from":-1,"direction":null},7,
                                 {"name":"y","name":"z","from":2,"to":1,"direction":"reverse","repeat":"3"}]}})");
    ASSERT_EQ(r.status, JsonResult::Read) << r.reason;
    ASSERT_EQ(r.descriptor.sprites.size(), 3u);
    // -0.9 loses its fraction and becomes 0, which stays apart from -1, the mark for no duration.
    EXPECT_EQ(r.descriptor.sprites[0].durationMs, 0);
    EXPECT_EQ(r.descriptor.sprites[1].durationMs, -1);  // not stated
    // 1e12 is too large for an int and is held at the largest 32-bit value.
    EXPECT_EQ(r.descriptor.sprites[2].durationMs, 2147483647);
    // A missing number becomes 0 and 9.9 becomes 9. An unknown or null direction is read as
    // forward. A range that runs backwards, 2 to 1, is kept as written.
    EXPECT_TRUE(r.descriptor.frameTags == (std::vector<FrameTag>{Tag("", 0, 9, FrameTag::Forward),
                                                                Tag("x", -1, 0, FrameTag::Forward),
                                                                Tag("z", 2, 1, FrameTag::Reverse)}));
}

TEST(Aseprite, TagNamesAreBounded)
{
    const std::string text =
        R"({"frames":[],"meta":{"frameTags":[{"name":")" + std::string(5000, 't') + R"("}]}})";
    // Read through the ordinary entry point, since ReadBothWays would report a scanner that
    // declines the text as a failure.
    const JsonResult r = ReadJson(text);
    EXPECT_EQ(r.status, JsonResult::Refused);
    // An overlong name refuses the whole text; the name is not cut short, and no half-read tag is
    // left in the descriptor.
    EXPECT_TRUE(r.descriptor.frameTags.empty());
    // The reason states the length found, so the user can tell which limit was passed.
    EXPECT_NE(r.reason.find("5000"), std::string::npos) << r.reason;
}

}  // namespace
