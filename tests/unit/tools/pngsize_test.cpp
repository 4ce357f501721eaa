// The PNG header reader: the size from the first 24 bytes, on made-up headers and
// on the real sheets.
#include "tools/pngsize.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/core/testfiles.h"

namespace {

using testfiles::Fixture;
using testfiles::TempDir;
using testfiles::ToCString;

// A header: signature, IHDR length and type, width and height as four bytes each.
std::string Header(const std::string& width, const std::string& height)
{
    // The length is given because the literal holds zero bytes, at which a plain conversion would
    // stop. It counts 8 bytes of signature, 4 of length and 4 of type; width and height bring the
    // header to 24.
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + width + height;
}

PngSize FromBytes(const std::string& bytes)
{
    // The byte count goes along with the pointer, so a header that is cut short can be refused
    // without reading past its end.
    return PngSizeFromHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(PngSize, FromTheHeaderBytes)
{
    // The number 1 as four big-endian bytes, used where a case needs a valid side that is of no
    // interest.
    const std::string one("\0\0\0\x01", 4);
    const struct {
        const char* what;
        std::string bytes;
        PngSize::Status status;
        // Both are 0 in each case that is refused, so a caller never sees half a size, such as a
        // good width beside a zero height.
        int w, h;
    } cases[] = {
        {"122 x 29", Header(std::string("\0\0\0\x7a", 4), std::string("\0\0\0\x1d", 4)), PngSize::Read, 122,
         29},
        {"big-endian", Header(std::string("\x01\x02\x03\x04", 4), one), PngSize::Read, 0x01020304, 1},
        {"largest", Header("\x7f\xff\xff\xff", "\x7f\xff\xff\xff"), PngSize::Read, 2147483647, 2147483647},
        {"the rest of the file does not matter", Header(one, one) + "\x08\x06rest", PngSize::Read, 1, 1},
        {"zero width", Header(std::string("\0\0\0\0", 4), one), PngSize::NotPng, 0, 0},
        {"zero height", Header(one, std::string("\0\0\0\0", 4)), PngSize::NotPng, 0, 0},
        {"width past 2^31 - 1", Header(std::string("\x80\0\0\0", 4), one), PngSize::NotPng, 0, 0},
        {"cut short", Header(one, one).substr(0, 23), PngSize::NotPng, 0, 0},
        {"empty", "", PngSize::NotPng, 0, 0},
        {"another signature", "\x89PNG\r\n\x1a\r" + Header(one, one).substr(8), PngSize::NotPng, 0, 0},
        {"another first chunk", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIDAT", 16) + one + one,
         PngSize::NotPng, 0, 0},
        {"IHDR of another length", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0eIHDR", 16) + one + one,
         PngSize::NotPng, 0, 0},
    };
    // The cases around the limits: 0x7fffffff is read and 0x80000000 is refused, as it does not
    // fit an int; 24 bytes are enough and 23 are not. Width bytes 1, 2, 3, 4 must give 0x01020304,
    // which shows the byte order.
    for (const auto& c : cases) {
        const PngSize size = FromBytes(c.bytes);
        EXPECT_EQ(size.status, c.status) << c.what;
        EXPECT_EQ(size.w, c.w) << c.what;
        EXPECT_EQ(size.h, c.h) << c.what;
    }
}

TEST(PngSize, FromFiles)
{
    const PngSize blocks = ReadPngSize(ToCString(Fixture("blocks9ss.png")));
    EXPECT_EQ(blocks.status, PngSize::Read);
    EXPECT_EQ(blocks.w, 256);
    EXPECT_EQ(blocks.h, 256);
    const PngSize tall = ReadPngSize(ToCString(Fixture("heropk.png")));
    EXPECT_EQ(tall.status, PngSize::Read);
    // Both sides need more than one byte: 529 is 0x0211 and 2034 is 0x07F2, so swapped bytes would
    // show here.
    EXPECT_EQ(tall.w, 529);
    EXPECT_EQ(tall.h, 2034);

    TempDir dir;
    // A file that cannot be opened and one that is no PNG have different states, and a folder
    // belongs to the first.
    EXPECT_EQ(ReadPngSize(ToCString(dir.path() / "missing.png")).status, PngSize::CannotOpen);
    EXPECT_EQ(ReadPngSize(ToCString(dir.path())).status, PngSize::CannotOpen) << "a folder";
    // Longer than the 24 bytes of a header, so the text is refused for its signature and not for
    // being short.
    EXPECT_EQ(ReadPngSize(ToCString(dir.Write("text.png", "not a png at all, but long enough"))).status,
              PngSize::NotPng);
    // The file holds the header and nothing after it, which is enough to read the size.
    const PngSize named = ReadPngSize(ToCString(dir.Write(
        "\xE8\xA7\x92 sheet.png", Header(std::string("\0\0\0\x05", 4), std::string("\0\0\0\x06", 4)))));
    EXPECT_EQ(named.status, PngSize::Read) << "a name beyond ASCII";
    EXPECT_EQ(named.w, 5);
}

}  // namespace
