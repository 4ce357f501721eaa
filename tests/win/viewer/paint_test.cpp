// The paint draws a picture of the sheet kept since the last decode: the same
// pixels as drawing the file onto the window, no decode while the file is
// unchanged, a new decode when it changed, and a new picture when the system's
// colours change.

#include "tests/win/viewer/viewertest.h"

#include <objidl.h>
#include <gdiplus.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/win/viewer/pngkinds.h"
#include "viewer/sheetpicture.h"

namespace viewertest {
namespace {

using namespace Gdiplus::DllExports;
class PaintTest : public ViewerTest {
protected:
    // Shows `png` and compares the window's sheet with the file drawn by GDI+'s
    // own loader onto the window.
    void ExpectTheDirectDrawsPixels(const std::wstring& png);
};

const COLORREF kBlue = RGB(20, 60, 200);
const COLORREF kGreen = RGB(30, 170, 40);

// Colours and transparency that change along both axes: every pixel's blend with
// the background, and every scaled sample, shows.
UINT32 Gradient(int x, int y)
{
    const UINT32 alpha = UINT32((x * 7 + y * 3) % 256);
    return (alpha << 24) | (UINT32((x * 5) & 0xFF) << 16) | (UINT32((y * 3) & 0xFF) << 8) |
           UINT32((x + y) & 0xFF);
}

// Opaque blue, with a fully transparent square in the middle.
UINT32 BlueWithAHole(int x, int y)
{
    return (x >= 40 && x < 60 && y >= 40 && y < 60) ? 0x00000000u : 0xFF143CC8u;
}

// What drawing the file straight onto the window shows: the window's background,
// then the image drawn by GDI+ onto the window's own device context at the sheet's
// place and drawn size. Captured at once, with no message handled in between.
windriver::Capture DrawnOntoTheWindow(HWND window, const std::wstring& png, int drawnW, int drawnH)
{
    HDC dc = GetDC(window);
    SendMessageW(window, WM_ERASEBKGND, WPARAM(dc), 0);
    Gdiplus::GpGraphics* graphics = nullptr;
    GdipCreateFromHDC(dc, &graphics);
    Gdiplus::GpImage* image = nullptr;
    GdipLoadImageFromFile(png.c_str(), &image);
    GdipDrawImageRectI(graphics, image, 20, 50, drawnW, drawnH);
    GdipDisposeImage(image);
    GdipDeleteGraphics(graphics);
    ReleaseDC(window, dc);
    return windriver::CaptureClient(window, true);
}

// Puts the file's last-write time one second later: its identity changes, not its pixels.
bool Touch(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME written = {};
    GetFileTime(file, nullptr, nullptr, &written);
    ULARGE_INTEGER t = {{written.dwLowDateTime, written.dwHighDateTime}};
    t.QuadPart += 10000000;  // 100 ns units
    written = {t.LowPart, t.HighPart};
    const bool ok = SetFileTime(file, nullptr, nullptr, &written) != 0;
    CloseHandle(file);
    return ok;
}

// The differences between two captures inside the sheet's rectangle and 3 pixels
// around it, the first few reported.
int Differences(const windriver::Capture& painted, const windriver::Capture& direct, int w, int h)
{
    int differing = 0;
    for (int y = 50 - 3; y < 50 + h + 3; ++y)
        for (int x = 20 - 3; x < 20 + w + 3; ++x)
            if (painted.At(x, y) != direct.At(x, y) && differing++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << painted.At(x, y)
                              << " painted, " << direct.At(x, y) << " drawn directly";
    return differing;
}

TEST_F(PaintTest, ThePaintShowsThePixelsThatDrawingTheFileOntoTheWindowShows)
{
    const std::wstring gradient = m_temp.Path(L"gradient.png"), large = m_temp.Path(L"large.png");
    ASSERT_TRUE(WritePixels(gradient, 300, 200, &Gradient));
    ASSERT_TRUE(WritePixels(large, 1000, 700, &Gradient));  // scale 0.8
    // Real sheets: a palette with transparency, scaled; 8-bit RGBA at scale 1.
    const std::wstring heropk = m_temp.Path(L"heropk.png"), grossini = m_temp.Path(L"grossini.png");
    ASSERT_TRUE(CopyFileW(Fixture("heropk.png").c_str(), heropk.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(Fixture("grossini.png").c_str(), grossini.c_str(), FALSE));
    for (const std::wstring& png : {gradient, large, heropk, grossini}) {
        SCOPED_TRACE(testing::Message() << std::string(png.begin() + png.rfind(L'\\') + 1, png.end()));
        ImportAndShow(png);
        const int w = Dlg().m_view.DrawnWidth(), h = Dlg().m_view.DrawnHeight();
        ASSERT_GT(w, 0);
        // The paint copies the picture the show drew from its decode; after the
        // file's identity changed, the paint decodes it again.
        EXPECT_EQ(Differences(Paint(), DrawnOntoTheWindow(Dlg().m_hWnd, png, w, h), w, h), 0)
            << "from the show";
        ASSERT_TRUE(Touch(png));
        EXPECT_EQ(Differences(Paint(), DrawnOntoTheWindow(Dlg().m_hWnd, png, w, h), w, h), 0)
            << "decoded again";
    }
}

std::string Name(const std::wstring& path)
{
    return std::string(path.begin() + path.rfind(L'\\') + 1, path.end());
}

void PaintTest::ExpectTheDirectDrawsPixels(const std::wstring& png)
{
    SCOPED_TRACE(Name(png));
    ImportAndShow(png);
    const int w = Dlg().m_view.DrawnWidth(), h = Dlg().m_view.DrawnHeight();
    ASSERT_GT(w, 0);
    EXPECT_EQ(Differences(Paint(), DrawnOntoTheWindow(Dlg().m_hWnd, png, w, h), w, h), 0);
}

const PngKind kKinds[] = {PngKind::Palette, PngKind::PaletteAlpha, PngKind::Grey,   PngKind::GreyAlpha,
                          PngKind::Rgb,     PngKind::Rgba,         PngKind::Rgba16, PngKind::RgbaInterlaced};

TEST_F(PaintTest, EveryKindOfPngAtScaleOneAndScaledDownShowsTheDirectDrawsPixels)
{
    // 1 600 x 1 200 is drawn at half size, in bands; 180 x 120 at scale 1, whole.
    for (const PngKind kind : kKinds)
        for (const SIZE size : {SIZE{180, 120}, SIZE{1600, 1200}}) {
            const std::wstring png =
                m_temp.Path(std::to_wstring(int(kind)) + L"-" + std::to_wstring(size.cx) + L".png");
            ASSERT_TRUE(WriteKindPng(png, kind, size.cx, size.cy)) << KindName(kind);
            SCOPED_TRACE(KindName(kind));
            ExpectTheDirectDrawsPixels(png);
        }
    // The codec's fixtures of every kind, and real sheets with ancillary chunks
    // (sBIT and pHYs; sRGB and gAMA).
    for (const std::string name :
         {"../png/rgba8.png", "../png/palette4-trns.png", "../png/rgba16.png", "../png/grey-alpha8.png",
          "../png/grey8-trns.png", "../png/grey2-trns.png", "../png/rgb8-gama.png", "../png/rgba8-adam7.png",
          "baseResource.png", "hero0.png"}) {
        const std::string file = name.substr(name.rfind('/') + 1);
        const std::wstring png = m_temp.Path(std::wstring(file.begin(), file.end()));
        ASSERT_TRUE(CopyFileW(Fixture(name.c_str()).c_str(), png.c_str(), FALSE)) << name;
        ExpectTheDirectDrawsPixels(png);
    }
}

TEST_F(PaintTest, TheLargeSheetShowsTheDirectDrawsPixels)
{
    const std::wstring png = m_temp.Path(L"large-sheet.png");
    ASSERT_TRUE(WriteKindPng(png, PngKind::Rgba, 4096, 4096));
    ExpectTheDirectDrawsPixels(png);
}

// The image's pixels as 32bpp ARGB, and its pixel format.
std::vector<UINT32> Bits(Gdiplus::GpImage* image, Gdiplus::PixelFormat& format)
{
    UINT w = 0, h = 0;
    GdipGetImageWidth(image, &w);
    GdipGetImageHeight(image, &h);
    GdipGetImagePixelFormat(image, &format);
    std::vector<UINT32> bits(size_t(w) * h);
    Gdiplus::BitmapData data = {};
    data.Width = w;
    data.Height = h;
    data.Stride = INT(w * 4);
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = bits.data();
    const Gdiplus::GpRect all(0, 0, INT(w), INT(h));
    auto* bitmap = static_cast<Gdiplus::GpBitmap*>(image);
    if (GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                           PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return {};
    GdipBitmapUnlockBits(bitmap, &data);
    return bits;
}

TEST_F(PaintTest, OnlyPlainRgbaIsDecodedByTheWindowAndItsBitsAreTheLoadersBits)
{
    for (const PngKind kind : kKinds) {
        SCOPED_TRACE(KindName(kind));
        const std::wstring png = m_temp.Path(L"kind.png");
        ASSERT_TRUE(WriteKindPng(png, kind, 300, 70));
        Gdiplus::GpImage* reference = nullptr;
        ASSERT_EQ(GdipLoadImageFromFile(png.c_str(), &reference), Gdiplus::Ok);
        Gdiplus::PixelFormat expectedFormat = 0, format = 0;
        const std::vector<UINT32> expected = Bits(reference, expectedFormat);
        GdipDisposeImage(reference);
        const LoadedImage loaded(png.c_str());
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded.DecodedHere(), kind == PngKind::Rgba);
        const std::vector<UINT32> got = Bits(loaded.Get(), format);
        EXPECT_EQ(format, expectedFormat);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected);
    }
    // Ancillary chunks: sBIT and pHYs decoded here; gAMA, iCCP left to GDI+.
    for (const auto& c : {std::make_pair("baseResource.png", true), std::make_pair("hero0.png", false),
                          std::make_pair("blocks9ss.png", false)}) {
        SCOPED_TRACE(c.first);
        const LoadedImage loaded(Fixture(c.first).c_str());
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded.DecodedHere(), c.second);
    }
}

std::string ReadAll(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(PaintTest, ABrokenRgbaPngShowsWhatGdiPlusMakesOfIt)
{
    const std::wstring whole = m_temp.Path(L"whole.png");
    ASSERT_TRUE(WriteKindPng(whole, PngKind::Rgba, 400, 300));
    const std::string bytes = ReadAll(whole);
    ASSERT_GT(bytes.size(), 2000u);
    std::string badCrc = bytes;
    badCrc[bytes.size() - 12 - 1] ^= 0x01;  // the IDAT's CRC
    std::string badData = bytes;
    badData[bytes.size() / 2] ^= 0x40;
    const struct {
        const wchar_t* name;
        std::string bytes;
    } kCases[] = {
        {L"cut-in-data.png", bytes.substr(0, bytes.size() / 2)},
        {L"cut-before-iend.png", bytes.substr(0, bytes.size() - 12)},
        {L"bad-crc.png", badCrc},
        {L"bad-data.png", badData},
    };
    for (const auto& c : kCases) {
        const std::wstring png = m_temp.Path(c.name);
        SCOPED_TRACE(Name(png));
        ASSERT_TRUE(WriteBytes(png, c.bytes));
        EXPECT_FALSE(LoadedImage(png.c_str()).DecodedHere());
        Gdiplus::GpImage* image = nullptr;
        const bool loads = GdipLoadImageFromFile(png.c_str(), &image) == Gdiplus::Ok;
        if (image) GdipDisposeImage(image);
        ImportAndShow(png);
        if (!loads) {
            EXPECT_EQ(Text(IDC_INFO), L"读取PNG错误...");
            EXPECT_EQ(Paint().At(21, 51), GetSysColor(COLOR_BTNFACE)) << "nothing drawn";
        } else {
            ExpectTheDirectDrawsPixels(png);
        }
    }
}

TEST_F(PaintTest, AnUnchangedFileIsNotOpenedByARepaint)
{
    const std::wstring png = m_temp.Path(L"sheet.png");
    ASSERT_TRUE(WritePng(png, 100, 80, kBlue));
    ImportAndShow(png);
    // Between handlers the file is free: a packer may rewrite it.
    HANDLE writer = CreateFileW(png.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE) << "the window keeps the sheet open";
    // Held open with no sharing, the file cannot be decoded; the repaint still
    // shows the sheet, so it did not decode it.
    const windriver::Capture cap = Paint();
    CloseHandle(writer);
    EXPECT_EQ(cap.At(20 + 50, 50 + 40), kBlue);
}

TEST_F(PaintTest, AChangedFileIsDecodedAgainAtTheNextPaint)
{
    const std::wstring png = m_temp.Path(L"sheet.png");
    ASSERT_TRUE(WritePng(png, 100, 80, kBlue));
    ImportAndShow(png);
    ASSERT_EQ(Paint().At(20 + 50, 50 + 40), kBlue);

    // The same size in bytes, a new last-write time.
    Sleep(20);
    ASSERT_TRUE(WritePng(png, 100, 80, kGreen));
    EXPECT_EQ(Paint().At(20 + 50, 50 + 40), kGreen);

    // Another size in bytes, the last-write time put back as it was.
    FILETIME written = {};
    HANDLE file = CreateFileW(png.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    GetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    ASSERT_TRUE(WritePixels(png, 100, 80, &BlueWithAHole));
    file = CreateFileW(png.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    const windriver::Capture cap = Paint();
    EXPECT_EQ(cap.At(20 + 10, 50 + 10), kBlue);
    EXPECT_EQ(cap.At(20 + 50, 50 + 50), GetSysColor(COLOR_BTNFACE)) << "the new file's hole";

    // Gone: nothing is drawn over the background.
    ASSERT_TRUE(DeleteFileW(png.c_str()));
    EXPECT_EQ(Paint().At(20 + 10, 50 + 10), GetSysColor(COLOR_BTNFACE));
    // Back again.
    ASSERT_TRUE(WritePng(png, 100, 80, kGreen));
    EXPECT_EQ(Paint().At(20 + 10, 50 + 10), kGreen);
}

TEST_F(PaintTest, AnotherMarkedRowMovesTheOutlineWithoutAFullRepaint)
{
    // Scale 1: sheet pixel (x, y) is client pixel (20 + x, 50 + y).
    WritePng(m_temp.Path(L"sheet.png"), 200, 200, kBlue);
    WriteDescriptor(m_temp.Path(L"sheet.plist"),
                    {{"a.png", 10, 10, 30, 30, false}, {"b.png", 100, 100, 40, 20, false}});
    ImportAndShow(m_temp.Path(L"sheet.png"));
    Paint();
    const COLORREF red = RGB(255, 0, 0);
    // Only what the double-click itself has painted again.
    DoubleClickRow(0);
    UpdateWindow(Dlg().m_hWnd);
    windriver::Capture cap = windriver::CaptureClient(Dlg().m_hWnd, true);
    EXPECT_EQ(cap.At(30, 75), red) << "a's left edge";
    EXPECT_EQ(cap.At(45, 75), kBlue) << "inside a";

    DoubleClickRow(1);
    UpdateWindow(Dlg().m_hWnd);
    cap = windriver::CaptureClient(Dlg().m_hWnd, true);
    EXPECT_EQ(cap.At(120, 160), red) << "b's left edge";
    EXPECT_EQ(cap.At(140, 170), red) << "b's bottom edge";
    for (const POINT p :
         {POINT{30, 75}, POINT{29, 75}, POINT{60, 75}, POINT{45, 60}, POINT{45, 90}, POINT{30, 60}})
        EXPECT_EQ(cap.At(p.x, p.y), kBlue) << "a's outline gone at " << p.x << ", " << p.y;
}

// Sets the dialog face colour for its lifetime, then puts the old one back.
class FaceColour {
public:
    explicit FaceColour(COLORREF colour) : m_old(GetSysColor(COLOR_BTNFACE)) { Set(colour); }
    ~FaceColour() { Set(m_old); }

private:
    static void Set(COLORREF colour)
    {
        const INT element = COLOR_BTNFACE;
        SetSysColors(1, &element, &colour);
    }
    COLORREF m_old;
};

TEST_F(PaintTest, ANewFaceColourShowsThroughTheSheetsTransparentPixels)
{
    const std::wstring png = m_temp.Path(L"holed.png");
    ASSERT_TRUE(WritePixels(png, 100, 100, &BlueWithAHole));
    ImportAndShow(png);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    ASSERT_EQ(Paint().At(20 + 50, 50 + 50), face);

    const COLORREF other = face == RGB(200, 120, 40) ? RGB(40, 120, 200) : RGB(200, 120, 40);
    FaceColour changed(other);
    ASSERT_EQ(GetSysColor(COLOR_BTNFACE), other);
    Pump();
    const windriver::Capture cap = Paint();
    EXPECT_EQ(cap.At(20 - 5, 50 + 50), other) << "the window's own background";
    EXPECT_EQ(cap.At(20 + 50, 50 + 50), other) << "seen through the sheet";
    EXPECT_EQ(cap.At(20 + 10, 50 + 10), kBlue);
}

}  // namespace
}  // namespace viewertest
