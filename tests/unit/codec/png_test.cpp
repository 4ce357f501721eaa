// The PNG codec of this build (libpng natively, the Windows Imaging Component in
// the .exe under Wine), checked against the same files and the same expected
// pixels: tests/fixtures/png, made by make_pngs.py there.
#include "codec/png.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/core/testfiles.h"

namespace {

// The name carries its extension, so one helper serves both a .png and the .rgba file with its
// expected pixels.
std::filesystem::path PngFixture(const std::string& name)
{
    return RequireFixture(
        testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/png/" + name));
}

// Each char is converted modulo 256, so a byte such as 0x89, negative where char is signed, comes
// out as 137 again.
std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The first pixel that differs, as text, or "" when the pixels are the same.
std::string FirstDifference(const Image& got, const std::vector<uint8_t>& expected)
{
    // The sizes must match before the loop, which reads got at offsets taken from expected. Only
    // bytes are compared: a 4 x 3 and a 3 x 4 image with equal bytes give "", so width and height
    // need checks of their own.
    if (got.rgba.size() != expected.size())
        return "size " + std::to_string(got.rgba.size()) + " vs " + std::to_string(expected.size());
    for (size_t i = 0; i < expected.size(); i += 4) {
        if (std::memcmp(&got.rgba[i], &expected[i], 4) != 0) {
            // With a width of 5, a difference at byte 24 is pixel 6, reported as (1, 1).
            const size_t pixel = i / 4;
            std::string text = "pixel (" + std::to_string(pixel % size_t(got.width)) + ", " +
                               std::to_string(pixel / size_t(got.width)) + "): got";
            for (int k = 0; k < 4; ++k) text += " " + std::to_string(got.rgba[i + k]);
            text += ", expected";
            for (int k = 0; k < 4; ++k) text += " " + std::to_string(expected[i + k]);
            return text;
        }
    }
    return "";
}

// The .rgba files are compared as bare pixels, so the dimensions have to be stated here; rgba8 at
// 5 x 4 needs 80 bytes. The odd widths matter below 8 bits: nine 2-bit grey pixels take 18 bits,
// so a row ends inside its third byte.
const struct {
    const char* name;
    int width, height;
} kFixtures[] = {
    {"rgba8", 5, 4},      {"palette4-trns", 7, 3}, {"rgba16", 4, 3},    {"grey-alpha8", 6, 2},
    {"grey8-trns", 5, 3}, {"grey2-trns", 9, 2},    {"rgb8-gama", 4, 4}, {"rgba8-adam7", 11, 7},
};

TEST(DecodePng, EveryKindOfFileGivesTheExpectedStraightRgba)
{
    for (const auto& f : kFixtures) {
        const std::filesystem::path png = PngFixture(std::string(f.name) + ".png");
        const std::vector<uint8_t> expected =
            Bytes(testfiles::ReadAll(PngFixture(std::string(f.name) + ".rgba")));

        Image image;
        std::string error;
        ASSERT_TRUE(DecodePng(testfiles::ToCString(png), image, error)) << f.name << ": " << error;
        EXPECT_EQ(image.width, f.width) << f.name;
        EXPECT_EQ(image.height, f.height) << f.name;
        EXPECT_EQ(FirstDifference(image, expected), "") << f.name;

        // The same bytes from memory.
        const std::vector<uint8_t> bytes = Bytes(testfiles::ReadAll(png));
        // A fresh Image, so that pixels left from the file decode can't make this check pass.
        Image fromMemory;
        ASSERT_TRUE(DecodePngBytes(bytes.data(), bytes.size(), fromMemory, error)) << f.name << ": " << error;
        EXPECT_EQ(FirstDifference(fromMemory, expected), "") << f.name << " from memory";
    }
}

TEST(DecodePng, HalfTransparentPixelKeepsItsFullColour)
{
    // rgba8.png's first pixel is (200, 100, 50) at alpha 128: premultiplied
    // alpha would give (100, 50, 25).
    Image image;
    std::string error;
    ASSERT_TRUE(DecodePng(testfiles::ToCString(PngFixture("rgba8.png")), image, error)) << error;
    // Must stop the test when it fails, as begin() + 4 below is only valid with four bytes
    // present.
    ASSERT_GE(image.rgba.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(image.rgba.begin(), image.rgba.begin() + 4),
              (std::vector<uint8_t>{200, 100, 50, 128}));
}

TEST(DecodePng, RefusesWhatIsNoReadablePng)
{
    const std::string good = testfiles::ReadAll(PngFixture("rgba8.png"));
    std::string badSignature = good;
    // Byte 1 is the 'P' of the signature. The signature fills bytes 0 to 7 and the first chunk's
    // length bytes 8 to 11, so its type starts at byte 12, altered below. That chunk's CRC is left
    // as it was and no longer matches either.
    badSignature[1] = 'X';
    std::string noIhdr = good;
    noIhdr[12] = 'J';  // the first chunk is not IHDR
    // The cut at 20 leaves the signature (8), the chunk length (4), the type (4) and the width
    // (4), so the height is missing.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text", "this is not a PNG file at all, only some text"},
        {"signature only", good.substr(0, 8)},
        {"cut in the header", good.substr(0, 20)},
        {"cut in the image data", good.substr(0, good.size() / 2)},
        {"wrong signature", badSignature},
        {"first chunk not IHDR", noIhdr},
    };
    for (const auto& c : cases) {
        Image image;
        // New for each case, so the text of an earlier refusal can't satisfy the check that a
        // reason is given.
        std::string error;
        EXPECT_FALSE(
            DecodePngBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), image, error))
            << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    Image image;
    std::string error;
    EXPECT_FALSE(DecodePngBytes(nullptr, 0, image, error));
    EXPECT_FALSE(error.empty());
}

// A valid PNG header chunk for a width x height 8-bit grey image, then image data
// for one row only: the size must be refused before the decoder allocates it.
std::string OversizedPng(uint32_t width, uint32_t height)
{
    // The four chars form an initializer list, which keeps zero bytes: 16385 becomes 00 00 40 01.
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    auto chunk = [&](const std::string& kind, const std::string& data) {
        // CRC-32 of kind + data (the PNG polynomial), computed bit by bit.
        uint32_t crc = 0xFFFFFFFFu;
        // The unsigned type keeps a byte above 0x7F from being sign-extended, which would disturb
        // the upper bits of crc.
        for (unsigned char c : kind + data) {
            crc ^= c;
            // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied just for a set bit, without a branch.
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return be32(uint32_t(data.size())) + kind + data + be32(~crc);
    };
    // The length of 5 is needed because the literal holds zero bytes; without it the string would
    // end after the bit depth.
    const std::string ihdr = be32(width) + be32(height) + std::string("\x08\x00\x00\x00\x00", 5);
    // zlib stream of a single stored (uncompressed) empty block.
    const std::string idat("\x78\x01\x01\x00\x00\xff\xff\x00\x00\x00\x01", 11);
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", "");
}

TEST(DecodePng, RefusesImagesLargerThanTheLimit)
{
    // The first two sizes are over the limit on one side with the other at 1, so a check of the
    // area alone would let them through. The last has the largest side PNG allows, and its byte
    // count doesn't fit in 32 bits. Naming the type of the first pair lets the others be plain
    // braces.
    for (auto size : {std::pair<uint32_t, uint32_t>{16385, 1}, {1, 16385}, {0x7FFFFFFF, 0x7FFFFFFF}}) {
        const std::string png = OversizedPng(size.first, size.second);
        Image image;
        std::string error;
        EXPECT_FALSE(DecodePngBytes(reinterpret_cast<const uint8_t*>(png.data()), png.size(), image, error))
            << size.first << " x " << size.second;
        // The message has to name the refused size in decimal, for example "16385 x 1".
        EXPECT_NE(error.find(std::to_string(size.first) + " x " + std::to_string(size.second)),
                  std::string::npos)
            << error;
        EXPECT_EQ(image.rgba.size(), 0u);
    }
}

// The same seed gives the same bytes on every platform, since the sequence of mt19937 is fixed by
// the standard. Alpha is random too, so colours under partial alpha are covered.
Image RandomImage(int width, int height, unsigned seed)
{
    std::mt19937 rng(seed);
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * height * 4);
    for (auto& b : image.rgba) b = uint8_t(rng());
    return image;
}

TEST(EncodePng, RoundTripGivesTheSamePixels)
{
    Image edges;  // colours under zero and partial alpha must survive as they are
    edges.width = 4;
    edges.height = 1;
    edges.rgba = {200, 100, 50, 128, 10, 20, 30, 0, 255, 255, 255, 1, 0, 0, 0, 255};
    const Image cases[] = {
        edges, RandomImage(1, 1, 1), RandomImage(7, 5, 2),
        RandomImage(1000, 300, 3),  // more rows than one band of the Windows encoder
    };
    for (const Image& original : cases) {
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(EncodePngBytes(original, png, error)) << error;
        // 33 bytes are the signature (8) and the whole IHDR chunk (4 + 4 + 13 + 4). This guards
        // the reads below: width and height fill bytes 16 to 23, so the bit depth is at 24 and the
        // colour type at 25.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ(png[24], 8) << "bit depth";
        EXPECT_EQ(png[25], 6) << "colour type RGBA";
        Image decoded;
        ASSERT_TRUE(DecodePngBytes(png.data(), png.size(), decoded, error)) << error;
        EXPECT_EQ(decoded.width, original.width);
        EXPECT_EQ(decoded.height, original.height);
        EXPECT_EQ(FirstDifference(decoded, original.rgba), "") << original.width << " x " << original.height;
    }
}

TEST(EncodePng, RoundTripInsideASession)
{
    // Outlives all three rounds, so later encodes and decodes run in a session that has already
    // been used.
    PngSession session;
    for (unsigned seed = 10; seed < 13; ++seed) {
        const Image original = RandomImage(9, 4, seed);
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(EncodePngBytes(original, png, error)) << error;
        Image decoded;
        ASSERT_TRUE(DecodePngBytes(png.data(), png.size(), decoded, error)) << error;
        EXPECT_EQ(FirstDifference(decoded, original.rgba), "");
    }
}

TEST(EncodePng, FileRoundTripUnderAUnicodeName)
{
    testfiles::TempDir dir;
    // u8path reads the escaped bytes as UTF-8 whatever the narrow encoding of the platform, which
    // gives a name with non-ASCII characters and a space.
    const std::filesystem::path file =
        dir.path() / std::filesystem::u8path("\xe7\xb2\xbe\xe7\x81\xb5 sprite.png");
    const Image original = RandomImage(33, 17, 4);
    std::string error;
    ASSERT_TRUE(EncodePng(original, testfiles::ToCString(file), error)) << error;
    // Looks for the name without the codec's help: if encoder and decoder garbled it in the same
    // way, the round trip alone would still pass.
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    Image decoded;
    ASSERT_TRUE(DecodePng(testfiles::ToCString(file), decoded, error)) << error;
    EXPECT_EQ(decoded.width, 33);
    EXPECT_EQ(decoded.height, 17);
    EXPECT_EQ(FirstDifference(decoded, original.rgba), "");

    // Writing again replaces the file.
    const Image second = RandomImage(2, 3, 5);
    ASSERT_TRUE(EncodePng(second, testfiles::ToCString(file), error)) << error;
    ASSERT_TRUE(DecodePng(testfiles::ToCString(file), decoded, error)) << error;
    // The second image has 24 bytes against 2244 of the first, so anything left over in the file's
    // pixels or in the reused Image shows up as a size difference.
    EXPECT_EQ(FirstDifference(decoded, second.rgba), "");
}

TEST(EncodePng, RefusesImagesItCannotWriteAndPathsItCannotOpen)
{
    testfiles::TempDir dir;
    std::string error;
    std::vector<uint8_t> png;

    Image empty;
    EXPECT_FALSE(EncodePngBytes(empty, png, error));
    EXPECT_NE(error.find("0 x 0"), std::string::npos) << error;

    Image mismatched = RandomImage(3, 3, 6);
    // A 3 x 3 image needs 36 bytes and now has 35; an encoder that trusted the dimensions would
    // read past the end in the last row.
    mismatched.rgba.pop_back();
    EXPECT_FALSE(EncodePngBytes(mismatched, png, error));
    EXPECT_NE(error.find("3 x 3"), std::string::npos) << error;

    const std::filesystem::path inMissingFolder = dir.path() / "no such folder" / "x.png";
    EXPECT_FALSE(EncodePng(RandomImage(2, 2, 7), testfiles::ToCString(inMissingFolder), error));
    EXPECT_FALSE(error.empty());
    // The encoder must not create the missing folder on its own.
    EXPECT_FALSE(std::filesystem::exists(inMissingFolder));

    Image image;
    EXPECT_FALSE(DecodePng(testfiles::ToCString(dir.path() / "missing.png"), image, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(DecodePng(testfiles::ToCString(dir.path()), image, error)) << "a folder is no PNG";
}

}  // namespace
