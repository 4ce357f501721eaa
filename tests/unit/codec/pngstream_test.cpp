// The streaming decoder of 8-bit RGBA PNGs against the build's own codec
// (libpng natively, the Windows Imaging Component under Wine): the same pixels,
// byte for byte, on every fixture it takes; every other kind declined; a broken
// or cut file never decoded.
#include "codec/pngstream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec/png.h"
#include "tests/unit/core/testfiles.h"

namespace {

using pngstream::Result;

// The path is relative to the source root, not to one fixture folder, because the samples come
// from several trees.
std::vector<uint8_t> ReadFile(const std::string& relative)
{
    const std::filesystem::path path =
        RequireFixture(testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/" + relative));
    // Binary mode keeps Windows from translating line ends, and the stream buffer iterators below
    // don't skip white space.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Decoded {
    Result result = Result::Declined;
    // Tells a refusal made before any memory was requested from one made after the rows were
    // handed out.
    bool asked = false;  // whether rows were asked for
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bgra;  // width * 4 bytes a row, then `pad` bytes of 0xEE
    std::string why;
};

// Runs the decoder over bytes in memory. The callback gets the size, sets the distance between
// rows through stride and returns the address of the first row. The buffer must not be resized
// after that, as the decoder writes through this pointer.
Decoded Decode(const std::vector<uint8_t>& png, size_t pad = 0)
{
    Decoded d;
    pngstream::MemorySource source(png.data(), png.size());
    d.result = pngstream::DecodeBgra(
        source,
        [&](uint32_t w, uint32_t h, size_t& stride) {
            d.asked = true;
            d.width = w;
            d.height = h;
            stride = size_t(w) * 4 + pad;
            // Filling with 0xEE first makes a write into the padding visible to Compare. Width 5
            // with a pad of 12 gives a stride of 32, where bytes 20 to 31 of each row must stay
            // 0xEE.
            d.bgra.assign(stride * h, 0xEE);
            return d.bgra.data();
        },
        d.why);
    return d;
}

// The first difference between the decoder's rows and the codec's RGBA, or "".
std::string Compare(const Decoded& d, const std::vector<uint8_t>& png, size_t pad = 0)
{
    Image expected;
    std::string error;
    // A refusal by the codec is returned as text, so it counts as a difference and can't pass for
    // equal pixels.
    if (!DecodePngBytes(png.data(), png.size(), expected, error)) return "the codec refused it: " + error;
    if (int(d.width) != expected.width || int(d.height) != expected.height) return "another size";
    // pad must be the value given to Decode, or the rows are looked for at the wrong offsets.
    const size_t stride = size_t(d.width) * 4 + pad;
    for (uint32_t y = 0; y < d.height; ++y) {
        const uint8_t* row = d.bgra.data() + y * stride;
        for (uint32_t x = 0; x < d.width; ++x) {
            const uint8_t* e = expected.Row(int(y)) + x * 4;
            const uint8_t* g = row + x * 4;
            // The decoder writes blue first and the codec red first, so channels 0 and 2 are
            // crossed: (200, 100, 50, 128) in RGBA has to arrive as 50, 100, 200, 128.
            if (g[0] != e[2] || g[1] != e[1] || g[2] != e[0] || g[3] != e[3])
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
        for (size_t k = size_t(d.width) * 4; k < stride; ++k)
            if (row[k] != 0xEE) return "the padding of row " + std::to_string(y) + " was written";
    }
    return "";
}

TEST(PngStream, TakesEveryPlainRgbaFixtureWithTheCodecsPixelsAndDeclinesTheOtherKinds)
{
    const struct {
        const char* file;
        bool taken;
    } kFiles[] = {
        {"tests/fixtures/png/rgba8.png", true},
        {"tests/fixtures/real/grossini.png", true},
        {"tests/fixtures/real/grossini-generic.png", true},  // three IDATs
        {"tests/fixtures/real/baseResource.png", true},      // sBIT, pHYs, 39 IDATs
        {"tests/fixtures/real/tcc_issue_1.png", true},
        {"tests/fixtures/real/crystals.png", true},
        {"tests/fixtures/packed/sheet.png", true},
        {"examples/sample.png", true},
        {"tests/fixtures/png/rgba8-adam7.png", false},    // interlaced
        {"tests/fixtures/png/rgba16.png", false},         // 16-bit
        {"tests/fixtures/png/palette4-trns.png", false},  // palette
        {"tests/fixtures/real/heropk.png", false},        // palette, tRNS
        {"tests/fixtures/png/grey-alpha8.png", false},    // grey and alpha
        {"tests/fixtures/png/grey8-trns.png", false},     // grey
        {"tests/fixtures/png/grey2-trns.png", false},     // 2-bit grey
        {"tests/fixtures/png/rgb8-gama.png", false},      // RGB
        {"tests/fixtures/real/hero0.png", false},         // sRGB, gAMA
        {"tests/fixtures/real/blocks9ss.png", false},     // iCCP, cHRM
        {"tests/fixtures/real/CCControlColourPickerSpriteSheet.png", false},
    };
    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.file);
        const std::vector<uint8_t> png = ReadFile(f.file);
        // The second pass shows that the decoder follows the caller's stride instead of assuming
        // packed rows.
        for (size_t pad : {size_t(0), size_t(12)}) {
            const Decoded d = Decode(png, pad);
            if (!f.taken) {
                EXPECT_EQ(d.result, Result::Declined) << d.why;
                EXPECT_FALSE(d.asked);
                // One pass is enough for a declined file: no rows were asked for, so the padding
                // never came into play.
                break;
            }
            ASSERT_EQ(d.result, Result::Decoded) << d.why;
            EXPECT_EQ(Compare(d, png, pad), "");
        }
    }
}

// PNG files made here, chunk by chunk.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    // The length is big-endian and counts the data alone, while the CRC below covers type and
    // data.
    const uint8_t length[4] = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16),
                               uint8_t(data.size() >> 8), uint8_t(data.size())};
    png.insert(png.end(), length, length + 4);
    // Kept as an index because the inserts that follow may move the vector's storage.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uint32_t crc = crc32(0, png.data() + start, uInt(png.size() - start));
    const uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    png.insert(png.end(), c, c + 4);
}

// Builds the 13 data bytes of IHDR. The defaults describe 8-bit RGBA without interlacing, the kind
// this decoder takes; the two fixed zeros are the compression and filter methods.
std::vector<uint8_t> Header(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t colour = 6,
                            uint8_t interlace = 0)
{
    return {uint8_t(w >> 24),
            uint8_t(w >> 16),
            uint8_t(w >> 8),
            uint8_t(w),
            uint8_t(h >> 24),
            uint8_t(h >> 16),
            uint8_t(h >> 8),
            uint8_t(h),
            depth,
            colour,
            0,
            0,
            interlace};
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw)
{
    // size goes in as the capacity and comes back as the length written. Without the resize below,
    // spare zeros would follow the stream, which the "bytes after the stream" case expects to be
    // refused.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, raw.data(), uLong(raw.size()));
    out.resize(size);
    return out;
}

// Filtered rows of a w x h image: row y uses filter y % 5 (every filter type),
// its bytes vary along both axes.
std::vector<uint8_t> Rows(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < h; ++y) {
        // The filter byte makes a row 1 + w * 4 bytes long: 37 for w = 9, and 407 for 11 rows. The
        // bytes after it are filtered values, not pixels, so the expected pixels have to come from
        // the codec.
        raw.push_back(uint8_t(y % 5));
        for (uint32_t i = 0; i < w * 4; ++i) raw.push_back(uint8_t(i * 7 + y * 13 + (i * y) % 11));
    }
    return raw;
}

// Members stand in the order in which Make writes them. An initializer with four values leaves
// iend true; a fifth is needed to drop the end chunk.
struct Parts {
    std::vector<std::pair<const char*, std::vector<uint8_t>>> before;  // chunks before the data
    std::vector<uint8_t> data;                                         // the zlib stream
    size_t idatSize = 0;                                               // 0: one IDAT
    std::vector<std::pair<const char*, std::vector<uint8_t>>> after;   // between data and IEND
    bool iend = true;
};

// A header that isn't empty replaces the one made from w and h, which are then unused. That lets a
// test announce a size that the data doesn't have.
std::vector<uint8_t> Make(uint32_t w, uint32_t h, const Parts& p, const std::vector<uint8_t>& header = {})
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Chunk(png, "IHDR", header.empty() ? Header(w, h) : header);
    for (const auto& c : p.before) Chunk(png, c.first, c.second);
    const size_t step = p.idatSize ? p.idatSize : p.data.size();
    // The last IDAT takes what is left: 100 bytes in steps of 40 give 40, 40 and 20. With no data
    // the loop writes no IDAT, so a step of 0 does no harm.
    for (size_t i = 0; i < p.data.size(); i += step)
        Chunk(png, "IDAT",
              std::vector<uint8_t>(p.data.begin() + i, p.data.begin() + std::min(i + step, p.data.size())));
    for (const auto& c : p.after) Chunk(png, c.first, c.second);
    if (p.iend) Chunk(png, "IEND", {});
    return png;
}

TEST(PngStream, MadeFilesEveryFilterAndChunkLayoutDecodedOrRefusedAsPngSays)
{
    const uint32_t w = 9, h = 11;
    const std::vector<uint8_t> rows = Rows(w, h);
    std::vector<uint8_t> oneRowLess(rows.begin(), rows.end() - (1 + w * 4));
    std::vector<uint8_t> oneRowMore = rows;
    oneRowMore.insert(oneRowMore.end(), rows.begin(), rows.begin() + 1 + w * 4);
    std::vector<uint8_t> badFilter = rows;
    // Offset 111 is the filter byte of row 3, and 5 is one above the highest filter type PNG
    // defines. Three good rows come before it.
    badFilter[3 * (1 + w * 4)] = 5;
    std::vector<uint8_t> trailing = Compress(rows);
    // The extra byte sits in the same IDAT, behind a complete zlib stream. An empty IDAT in that
    // place adds no bytes and is accepted.
    trailing.push_back(0);
    const std::vector<uint8_t> text = {'a', 0, 'b'};

    // The place of a chunk decides the result: PLTE before the data makes the file another kind
    // and is declined, while PLTE after the data makes it broken.
    const struct {
        const char* what;
        Parts parts;
        Result expected;
    } kCases[] = {
        {"plain", {{}, Compress(rows), 0, {}}, Result::Decoded},
        {"one-byte IDATs", {{}, Compress(rows), 1, {}}, Result::Decoded},
        {"ancillary chunks before and after",
         {{{"tEXt", text}, {"pHYs", std::vector<uint8_t>(9, 1)}}, Compress(rows), 5, {{"tEXt", text}}},
         Result::Decoded},
        {"an empty IDAT after the stream", {{}, Compress(rows), 0, {{"IDAT", {}}}}, Result::Decoded},
        {"gAMA", {{{"gAMA", {0, 0, 0xB1, 0x8F}}}, Compress(rows), 0, {}}, Result::Declined},
        {"sRGB", {{{"sRGB", {0}}}, Compress(rows), 0, {}}, Result::Declined},
        {"PLTE", {{{"PLTE", {1, 2, 3}}}, Compress(rows), 0, {}}, Result::Declined},
        {"tRNS", {{{"tRNS", {1, 2}}}, Compress(rows), 0, {}}, Result::Declined},
        {"one row less", {{}, Compress(oneRowLess), 0, {}}, Result::Broken},
        {"one row more", {{}, Compress(oneRowMore), 0, {}}, Result::Broken},
        {"unknown filter", {{}, Compress(badFilter), 0, {}}, Result::Broken},
        {"bytes after the stream", {{}, trailing, 0, {}}, Result::Broken},
        {"no IEND", {{}, Compress(rows), 0, {}, false}, Result::Broken},
        {"a critical chunk after the data", {{}, Compress(rows), 0, {{"PLTE", {1, 2, 3}}}}, Result::Broken},
        {"40-byte IDATs", {{}, Compress(rows), 40, {}}, Result::Decoded},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> png = Make(w, h, c.parts);
        const Decoded d = Decode(png);
        EXPECT_EQ(d.result, c.expected) << d.why;
        if (c.expected == Result::Decoded) {
            EXPECT_EQ(Compare(d, png), "");
        }
    }
    // An IDAT after an ancillary chunk that follows the data.
    Parts split{{}, Compress(rows), 40, {{"tEXt", text}}};
    std::vector<uint8_t> png = Make(w, h, split);
    // An IEND chunk is 12 bytes: length, type and CRC of 4 each, and no data. It is taken off so
    // that an IDAT can follow the tEXt chunk, as PNG wants all IDATs in a row; even an empty one
    // breaks that.
    png.erase(png.end() - 12, png.end());  // IEND
    Chunk(png, "IDAT", {});
    Chunk(png, "IEND", {});
    EXPECT_EQ(Decode(png).result, Result::Broken);
}

TEST(PngStream, SizesAndKindsOutsideItsOwnAreDeclinedBeforeRowsAreAskedFor)
{
    // Valid data for a 1 x 1 image, and Make gives every chunk a correct CRC, so the header is the
    // only ground for declining.
    const std::vector<uint8_t> data = Compress(Rows(1, 1));
    const struct {
        const char* what;
        std::vector<uint8_t> header;
    } kCases[] = {
        {"zero width", Header(0, 1)},
        {"too wide", Header(uint32_t(kMaxImageSide) + 1, 1)},
        {"too tall", Header(1, uint32_t(kMaxImageSide) + 1)},
        {"four billion square", Header(4000000000u, 4000000000u)},
        {"16-bit", Header(1, 1, 16)},
        {"RGB", Header(1, 1, 8, 2)},
        {"interlaced", Header(1, 1, 8, 6, 1)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const Decoded d = Decode(Make(1, 1, Parts{{}, data, 0, {}}, c.header));
        EXPECT_EQ(d.result, Result::Declined);
        EXPECT_FALSE(d.asked);
    }
}

TEST(PngStream, ACutOrAlteredFileIsNeverDecoded)
{
    for (const char* file : {"tests/fixtures/png/rgba8.png", "tests/fixtures/real/grossini-generic.png"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> png = ReadFile(file);
        ASSERT_EQ(Decode(png).result, Result::Decoded);
        // Files up to 400 bytes are cut at every length from 0 on, larger ones at every 211th to
        // keep the run short. The full length is left out, being the intact file checked above.
        for (size_t n = 0; n < png.size(); n += (png.size() > 400 ? 211 : 1)) {
            const Decoded cut = Decode(std::vector<uint8_t>(png.begin(), png.begin() + n));
            EXPECT_NE(cut.result, Result::Decoded) << "cut at " << n;
        }
        for (size_t i = 8; i < png.size(); i += (png.size() > 400 ? 223 : 1)) {
            std::vector<uint8_t> altered = png;
            // Flips one bit. In a type, data or CRC field the checksum no longer matches, as
            // CRC-32 detects every single-bit error; in a length field the chunk's end moves.
            // Declined and Broken both count as a pass.
            altered[i] ^= 0x10;
            EXPECT_NE(Decode(altered).result, Result::Decoded) << "byte " << i << " altered";
        }
    }
}

}  // namespace
