// How much the main window's show step costs beyond decoding the sheet.
//
// A 4096 x 4096 sheet with 1024 sprites is generated in a temporary folder. Then,
// alternately and several times each:
//   show:   "显示图像" pressed on the real main window (load for the size, scale,
//           info line, descriptor read, 1024 list rows);
//   decode: GDI+ loading the same file alone (GdipLoadImageFromFile, width, height,
//           dispose), the part of the show step that nothing can avoid;
//   paint:  the repaint that follows a show (decode again + scaled draw + mark);
//   draw:   GDI+ loading the file and drawing it scaled into a window DC alone.
// It prints the medians and the ratios show / decode (goal <= 1.2) and paint / draw.
// A figure, not a verdict: it never fails.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "res/resource.h"
#include "viewer/lumbrackdlg.h"
#include "model/sheetgeometry.h"

using namespace Gdiplus::DllExports;

namespace {

const int kSide = 4096;
const int kGrid = 32;  // 32 x 32 sprites of 128 x 128
const int kRuns = 5;

double Now()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool WriteSheet(const std::wstring& png)
{
    // Sprite-like content: a colour per cell, a gradient and some noise, so that the
    // file is neither trivial to compress nor pure noise.
    std::vector<UINT32> pixels(size_t(kSide) * kSide);
    UINT32 seed = 12345;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            int cell = (y / 128) * kGrid + x / 128;
            UINT32 r = (cell * 37 + x / 16) & 0xFF, g = (cell * 91 + y / 16) & 0xFF, b = (cell * 53) & 0xFF;
            UINT32 noise = seed & 0x0F0F0F;
            pixels[size_t(y) * kSide + x] = 0xFF000000u | (((r << 16) | (g << 8) | b) ^ noise);
        }
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(kSide, kSide, kSide * 4, PixelFormat32bppARGB,
                                  reinterpret_cast<BYTE*>(pixels.data()), &bitmap) != Gdiplus::Ok)
        return false;
    static const CLSID kPngEncoder = {
        0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    bool ok = GdipSaveImageToFile(bitmap, png.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
    GdipDisposeImage(bitmap);
    return ok;
}

bool WriteDescriptor(const std::wstring& plist)
{
    std::ofstream out(plist.c_str(), std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n    <dict>\n        <key>frames</key>\n        <dict>\n";
    for (int i = 0; i < kGrid * kGrid; ++i) {
        int x = (i % kGrid) * 128, y = (i / kGrid) * 128;
        out << "            <key>sprite_" << i << ".png</key>\n            <dict>\n"
            << "                <key>frame</key>\n                <string>{{" << x << "," << y
            << "},{127,127}}</string>\n                <key>offset</key>\n                "
               "<string>{0,0}</string>\n"
            << "                <key>rotated</key>\n                " << (i % 3 ? "<false/>" : "<true/>")
            << "\n"
            << "                <key>sourceColorRect</key>\n                "
               "<string>{{0,0},{127,127}}</string>\n"
            << "                <key>sourceSize</key>\n                <string>{127,127}</string>\n"
            << "            </dict>\n";
    }
    out << "        </dict>\n        <key>metadata</key>\n        <dict>\n"
           "            <key>format</key>\n            <integer>2</integer>\n"
           "            <key>realTextureFileName</key>\n            <string>sheet.png</string>\n"
           "            <key>size</key>\n            <string>{4096,4096}</string>\n"
           "            <key>smartupdate</key>\n            <string>$TexturePacker:SmartUpdate:0$</string>\n"
           "            <key>textureFileName</key>\n            <string>sheet.png</string>\n"
           "        </dict>\n    </dict>\n</plist>\n";
    return bool(out);
}

double TimeDecode(const std::wstring& png)
{
    double start = Now();
    Gdiplus::GpImage* image = nullptr;
    GdipLoadImageFromFile(png.c_str(), &image);
    UINT w = 0, h = 0;
    GdipGetImageWidth(image, &w);
    GdipGetImageHeight(image, &h);
    GdipDisposeImage(image);
    return Now() - start;
}

double TimeDraw(const std::wstring& png, HWND window)
{
    double start = Now();
    HDC dc = GetDC(window);
    Gdiplus::GpGraphics* graphics = nullptr;
    GdipCreateFromHDC(dc, &graphics);
    Gdiplus::GpImage* image = nullptr;
    GdipLoadImageFromFile(png.c_str(), &image);
    float scale = ComputeScale(float(kSide), float(kSide));
    GdipDrawImageRectI(graphics, image, kImageLeft, kImageTop, DrawnExtent(float(kSide), scale),
                       DrawnExtent(float(kSide), scale));
    GdipDisposeImage(image);
    GdipDeleteGraphics(graphics);
    ReleaseDC(window, dc);
    return Now() - start;
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

int main()
{
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    int rc = 0;
    {
        CWinApp app;
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        std::wstring dir =
            std::wstring(temp) + L"lumbrack-show-bench-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(dir.c_str(), nullptr);
        std::wstring png = dir + L"\\sheet.png", plist = dir + L"\\sheet.plist";
        double made = Now();
        if (!WriteSheet(png) || !WriteDescriptor(plist)) {
            std::printf("show_bench: could not write the sheet in %ls\n", dir.c_str());
            rc = 1;
        } else {
            WIN32_FILE_ATTRIBUTE_DATA fa = {};
            GetFileAttributesExW(png.c_str(), GetFileExInfoStandard, &fa);
            std::printf("sheet %dx%d, %d sprites, %.1f MB PNG (made in %.0f ms)\n", kSide, kSide,
                        kGrid * kGrid, fa.nFileSizeLow / 1048576.0, Now() - made);

            CLumbrackDlg dlg;
            dlg.Create(IDD_MAIN);
            dlg.ImportPng(L"sheet.png", png.c_str());
            Pump();
            std::vector<double> show, decode, paint, draw;
            TimeDecode(png);  // warm the file cache and the codec
            for (int i = 0; i < kRuns; ++i) {
                double start = Now();
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SHOW, BN_CLICKED),
                                LPARAM(::GetDlgItem(dlg, IDC_SHOW)));
                show.push_back(Now() - start);
                start = Now();
                dlg.UpdateWindow();
                paint.push_back(Now() - start);
                Pump();
                decode.push_back(TimeDecode(png));
                draw.push_back(TimeDraw(png, dlg));
            }
            std::printf("rows listed: %d\n", dlg.m_listCtrl.GetItemCount());
            double s = Median(show), d = Median(decode), p = Median(paint), w = Median(draw);
            std::printf("show   %8.1f ms   decode alone %8.1f ms   ratio %.3f (goal <= 1.2)\n", s, d, s / d);
            std::printf("paint  %8.1f ms   decode+draw  %8.1f ms   ratio %.3f\n", p, w, p / w);
            dlg.DestroyWindow();
        }
        DeleteFileW(png.c_str());
        DeleteFileW(plist.c_str());
        RemoveDirectoryW(dir.c_str());
    }
    Gdiplus::GdiplusShutdown(token);
    return rc;
}
