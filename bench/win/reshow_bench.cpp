// How soon the main window shows a republished sheet: the delay from the end of
// the last write of the sheet's PNG to the new picture drawn in the window.
//
// A 512 x 512 sheet with 64 sprites is shown; then, ten times, the PNG is rewritten
// in place (another colour, as a packer publishing again) by this process, and the
// time is taken from the closing of the written file until the window has shown
// the sheet again and painted it. The delay includes the quiet period the window
// waits for (200 ms) before showing. It prints the median, the fastest and the
// slowest. A figure, not a verdict: it never fails.
//
//   reshow_bench [FOLDER]   with FOLDER: the window before and after one
//                           republish is saved there as reshow-before.png and
//                           reshow-after.png

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "res/resource.h"
#include "viewer/lumbrackdlg.h"

using namespace Gdiplus::DllExports;

namespace {

const int kSide = 512;
const int kGrid = 8;  // 8 x 8 sprites of 64 x 64
const int kRuns = 10;
const CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

double Now()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The bytes of a sheet whose cells are drawn from `hue`.
std::string SheetBytes(const std::wstring& scratch, int hue)
{
    std::vector<UINT32> pixels(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int cell = (y / 64) * kGrid + x / 64;
            const UINT32 r = (cell * 37 + hue) & 0xFF, g = (cell * 91 + hue * 3) & 0xFF, b = (x ^ y) & 0xFF;
            pixels[size_t(y) * kSide + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    Gdiplus::GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(kSide, kSide, kSide * 4, PixelFormat32bppARGB,
                              reinterpret_cast<BYTE*>(pixels.data()), &bitmap);
    GdipSaveImageToFile(bitmap, scratch.c_str(), &kPngEncoder, nullptr);
    GdipDisposeImage(bitmap);
    std::ifstream in(scratch.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteInPlace(const std::wstring& path, const std::string& bytes)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// The descriptor in the packing tool's format-2 layout.
bool WriteDescriptor(const std::wstring& plist)
{
    std::ofstream out(plist.c_str(), std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n    <dict>\n        <key>frames</key>\n        <dict>\n";
    for (int i = 0; i < kGrid * kGrid; ++i)
        out << "            <key>sprite_" << i << ".png</key>\n            <dict>\n"
            << "                <key>frame</key>\n                <string>{{" << (i % kGrid) * 64 << ","
            << (i / kGrid) * 64 << "},{63,63}}</string>\n"
            << "                <key>offset</key>\n                <string>{0,0}</string>\n"
            << "                <key>rotated</key>\n                <false/>\n"
            << "                <key>sourceColorRect</key>\n                "
               "<string>{{0,0},{63,63}}</string>\n"
            << "                <key>sourceSize</key>\n                <string>{63,63}</string>\n"
            << "            </dict>\n";
    out << "        </dict>\n        <key>metadata</key>\n        <dict>\n"
           "            <key>format</key>\n            <integer>2</integer>\n"
           "            <key>textureFileName</key>\n            <string>sheet.png</string>\n"
           "        </dict>\n    </dict>\n</plist>\n";
    return bool(out);
}

// Pumps this thread's messages, waking at once for each, until `done` holds or
// timeoutMs passes.
template <class Done>
bool PumpUntil(Done done, double timeoutMs)
{
    const double end = Now() + timeoutMs;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        const double left = end - Now();
        if (left <= 0) return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(left) + 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// The window's client area as a PNG file.
void SaveClient(HWND window, const std::wstring& path)
{
    RECT rc;
    GetClientRect(window, &rc);
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    Gdiplus::GpBitmap* image = nullptr;
    GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image);
    if (image) GdipSaveImageToFile(image, path.c_str(), &kPngEncoder, nullptr);
    GdipDisposeImage(image);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring shots = argc > 1 ? argv[1] : L"";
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
        const std::wstring dir =
            std::wstring(temp) + L"lumbrack-reshow-bench-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(dir.c_str(), nullptr);
        const std::wstring png = dir + L"\\sheet.png", plist = dir + L"\\sheet.plist";
        const std::wstring scratch =
            std::wstring(temp) + L"lumbrack-reshow-bench-" + std::to_wstring(GetCurrentProcessId()) + L".png";
        std::vector<std::string> sheets;
        for (int i = 0; i <= kRuns; ++i) sheets.push_back(SheetBytes(scratch, i * 40));
        if (!WriteInPlace(png, sheets[0]) || !WriteDescriptor(plist)) {
            std::printf("reshow_bench: could not write the sheet in %ls\n", dir.c_str());
            rc = 1;
        } else {
            CLumbrackDlg dlg;
            dlg.Create(IDD_MAIN);
            dlg.ShowWindow(SW_SHOW);
            dlg.ImportPng(L"sheet.png", png.c_str());
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SHOW, BN_CLICKED),
                            LPARAM(::GetDlgItem(dlg, IDC_SHOW)));
            // The user's place: a sprite selected and marked, kept through every republish.
            dlg.m_listCtrl.SetItemState(9, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            dlg.m_view.MarkRow(9);
            ::SetFocus(dlg.m_listCtrl);
            dlg.Invalidate(TRUE);
            PumpUntil([] { return false; }, 500);
            if (!shots.empty()) SaveClient(dlg, shots + L"\\reshow-before.png");

            std::vector<double> delays;
            int missed = 0;
            for (int i = 1; i <= kRuns; ++i) {
                const int shows = dlg.m_nShows;
                if (!WriteInPlace(png, sheets[size_t(i)])) {
                    std::printf("reshow_bench: the sheet could not be rewritten (run %d)\n", i);
                    ++missed;
                    continue;
                }
                const double written = Now();
                if (!PumpUntil([&] { return dlg.m_nShows > shows; }, 5000)) {
                    ++missed;
                    continue;
                }
                dlg.UpdateWindow();  // the new picture drawn
                delays.push_back(Now() - written);
                if (i == 1 && !shots.empty()) SaveClient(dlg, shots + L"\\reshow-after.png");
                PumpUntil([] { return false; }, 400);  // apart from the next run
            }
            std::sort(delays.begin(), delays.end());
            if (delays.empty()) {
                std::printf("reshow_bench: no republish was shown\n");
                rc = 1;
            } else {
                std::printf(
                    "last write to new picture, %zu runs (%d missed): median %.1f ms, fastest %.1f ms, "
                    "slowest %.1f ms (quiet period %u ms)\n",
                    delays.size(), missed, delays[delays.size() / 2], delays.front(), delays.back(),
                    CLumbrackDlg::kReshowQuietMs);
            }
            std::printf("shows: %d; selected row %d, marked row %d\n", dlg.m_nShows,
                        dlg.m_listCtrl.GetNextItem(-1, LVNI_SELECTED), dlg.m_view.MarkedRow());
            dlg.DestroyWindow();
        }
        DeleteFileW(png.c_str());
        DeleteFileW(plist.c_str());
        DeleteFileW(scratch.c_str());
        RemoveDirectoryW(dir.c_str());
    }
    Gdiplus::GdiplusShutdown(token);
    return rc;
}
