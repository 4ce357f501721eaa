// Records written in each further format and read back: identical in what the
// format can hold. The records are drawn at random (a fixed seed) from names and
// numbers that put each format's escapes, turns, trims and pages to work.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/csssheet.h"
#include "formats/egretsheet.h"
#include "formats/gdxatlas.h"
#include "formats/godotsheet.h"
#include "formats/jsonreader.h"
#include "formats/unitysheet.h"
#include "tests/support/formatwriters.h"
#include "tests/unit/formats/formattest.h"

namespace {

using formatwriters::Format;

// Both libGDX forms go to one reader, which gets no hint from here whether the text is the older
// or the newer.
FormatRead ReadAs(Format format, const std::string& text)
{
    switch (format) {
        case Format::GdxOlder:
        case Format::GdxNewer:
            return ReadGdxAtlas(text.data(), text.size());
        case Format::Unity:
            return ReadUnitySheet(text.data(), text.size());
        case Format::Css:
            return ReadCssSheet(text.data(), text.size());
        case Format::Godot:
            return ReadGodotSheet(text.data(), text.size());
        case Format::Egret:
            return ReadEgretSheet(text.data(), text.size());
        case Format::AsepriteHash:
        case Format::AsepriteArray: {
            JsonResult json = ReadJsonDescriptor(text.data(), text.size());
            FormatRead out;
            // The Aseprite forms go through the JSON reader, whose result is another type.
            // Whatever is not Read becomes Refused here, so the finer status is lost; the reason
            // is kept to say what happened.
            out.status = json.status == JsonResult::Read ? FormatRead::Read : FormatRead::Refused;
            out.reason = json.reason;
            out.descriptor = std::move(json.descriptor);
            return out;
        }
    }
    return FormatRead();
}

// Keeps from the libGDX forms any name with a colon, '<' or tab, or with a space at either end;
// the other formats take the whole list. front() and back() need a name that is not empty, which
// holds for kNames.
bool CanHoldName(Format format, const std::string& name)
{
    if (format != Format::GdxOlder && format != Format::GdxNewer) return true;
    return name.find_first_of(":<\t") == std::string::npos && name.front() != ' ' && name.back() != ' ';
}

// The entry %41 percent-decodes to the letter A, so a percent sign written bare where the reader
// decodes it shows up as a changed name.
const char* const kNames[] = {
    "a", "hero/run", "\xE8\xA7\x92\xE8\x89\xB2/\xE5\x89\x91.png", "two words", "x.y.z", "100%", "#tag",
    "semi;colon", "colon:name", "quote\"d", "back\\slash", "<lt>", "tab\tin", "a-b_c", " lead", "trail ",
    "%41", "{brace}", "url(x)", "\xC3\xA9t\xC3\xA9",
};

// The generator comes by reference and moves on with each draw, so one pick added, dropped or
// reordered changes the records that follow, in later rounds and formats too.
Descriptor RandomDescriptor(std::mt19937& rng, Format format)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const bool multiPage = format == Format::GdxOlder || format == Format::GdxNewer || format == Format::Css ||
                           format == Format::Godot;
    const bool gdx = format == Format::GdxOlder || format == Format::GdxNewer;
    Descriptor d;
    const int pages = multiPage ? pick(1, 3) : 1;
    int serial = 0;
    for (int p = 0; p < pages; ++p) {
        d.pages.push_back(DescriptorPage{"sheet-" + std::to_string(p) + ".png", pick(1, 4096), pick(1, 4096)});
        // A page can come out with no sprites, except for CSS, where the count starts at 1.
        const int count = pick(format == Format::Css ? 1 : 0, 7);
        for (int i = 0; i < count; ++i) {
            Sprite s;
            std::string name;
            do {
                name = kNames[pick(0, int(sizeof kNames / sizeof kNames[0]) - 1)];
            } while (!CanHoldName(format, name));
            // The serial runs on across pages, so two sprites drawn from the same entry stay
            // distinct, as a0 and a5; formats keyed by name need that.
            name += std::to_string(serial++);
            if (gdx && pick(0, 2) == 0) {
                // A numbered frame keeps its parts and its joined name in step: sequence a7 with
                // index 12 has the name a7_12.
                s.sequence = name;
                s.index = pick(0, 30);
                s.name = name + "_" + std::to_string(s.index);
            } else {
                s.name = name;
            }
            s.x = pick(-20, 4000);
            s.y = pick(-20, 4000);
            s.w = pick(0, 500);
            s.h = pick(0, 500);
            s.rotated = pick(0, 2) == 0;
            // Set only together with rotated; without a turn the second pick is not even drawn.
            s.counterClockwise = s.rotated && pick(0, 1) == 0;
            if (pick(0, 1) == 0) {
                SpriteTrim t;
                t.left = pick(-3, 20);
                t.top = pick(-3, 20);
                t.sourceW = s.w + pick(0, 40);
                t.sourceH = s.h + pick(0, 40);
                s.trim = t;
            }
            if (pick(0, 3) != 0) s.durationMs = pick(0, 1000);
            s.page = p;
            d.sprites.push_back(s);
        }
    }
    if (format == Format::AsepriteHash || format == Format::AsepriteArray) {
        // The count is drawn once, at the loop's start. A tag's from may exceed its to, and either
        // may lie past the last sprite.
        for (int i = pick(0, 4); i > 0; --i) {
            FrameTag t;
            // 19 is the last index of the twenty names and has to follow kNames if the list
            // shrinks.
            t.name = kNames[pick(0, 19)];
            t.from = pick(0, 10);
            t.to = pick(0, 10);
            t.direction = FrameTag::Direction(pick(0, 3));
            d.frameTags.push_back(t);
        }
    }
    return d;
}

TEST(RoundTrip, WrittenAndReadBackIdenticalInWhatEachFormatHolds)
{
    const Format formats[] = {Format::GdxOlder, Format::GdxNewer, Format::Unity,        Format::Css,
                              Format::Godot,    Format::Egret,    Format::AsepriteHash, Format::AsepriteArray};
    // One generator serves the eight formats, 8 * 150 = 1200 round trips. The fixed seed lets a
    // failure be repeated with the same standard library; another one's distributions may draw
    // different numbers.
    std::mt19937 rng(20261216);
    for (const Format format : formats) {
        for (int round = 0; round < 150; ++round) {
            const Descriptor records = RandomDescriptor(rng, format);
            const std::optional<std::string> text = formatwriters::Write(records, format);
            ASSERT_TRUE(text.has_value()) << formatwriters::FormatName(format) << " round " << round;
            const FormatRead r = ReadAs(format, *text);
            ASSERT_EQ(r.status, FormatRead::Read) << formatwriters::FormatName(format) << ": " << r.reason << "\n"
                                                  << *text;
            // What comes back is held against the part the format can carry, not the raw draw: an
            // Egret2D sheet, for one, states no rotation.
            const Descriptor want = formatwriters::Representable(records, format);
            ASSERT_EQ(r.descriptor.sprites, want.sprites) << formatwriters::FormatName(format) << "\n" << *text;
            ASSERT_TRUE(r.descriptor.frameTags == want.frameTags) << formatwriters::FormatName(format) << "\n" << *text;
            if (format != Format::AsepriteHash && format != Format::AsepriteArray) {
                ASSERT_EQ(r.descriptor.pages, want.pages) << formatwriters::FormatName(format) << "\n" << *text;
                EXPECT_EQ(r.descriptor.statesRotation, want.statesRotation) << formatwriters::FormatName(format);
                EXPECT_EQ(r.descriptor.statesSourceSize, want.statesSourceSize) << formatwriters::FormatName(format);
            } else {
                EXPECT_EQ(r.descriptor.reader, DescriptorReader::Aseprite);
            }
        }
    }
}

TEST(RoundTrip, WritersRefuseWhatTheirFormatCannotSpell)
{
    Descriptor d;
    d.pages.push_back(DescriptorPage{"s.png", 8, 8});
    Sprite s;
    s.name = "key: value";  // would read as a field
    d.sprites.push_back(s);
    EXPECT_FALSE(formatwriters::WriteGdxAtlas(d, false).has_value());
    EXPECT_TRUE(formatwriters::WriteUnitySheet(d).has_value());
    // The name is made harmless first, which leaves the page as the one cause for refusal: pages
    // has a single entry, so 0 is the only valid index.
    d.sprites[0].name = "ok";
    d.sprites[0].page = 1;  // a page that is not there
    EXPECT_FALSE(formatwriters::WriteGdxAtlas(d, true).has_value());
    EXPECT_FALSE(formatwriters::WriteCssSheet(d).has_value());
    EXPECT_FALSE(formatwriters::WriteGodotSheet(d).has_value());
}

}  // namespace
