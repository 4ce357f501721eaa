// What the main window's steps cost, against decoding the sheet, on two generated
// sheets, in one run:
//
// 1. A 4096 x 4096 sheet of 1024 sprites. Alternately, several times each:
//      show:    "显示图像" pressed on the real main window (sheet, scale, info line,
//               descriptor, rows);
//      first paint: the paint that follows the show (show + first paint: until the
//               sheet is on screen);
//      repaint: the whole window invalidated and painted again, nothing changed;
//      decode:  GDI+ loading the same file alone (load, width, height, dispose): the
//               figure the show is measured against;
//      own decode: the window's own loading of the file alone (LoadedImage: its
//               PNG decoder where it takes the file, else GDI+'s), the decode a
//               show actually makes;
//      mark:    a row double-clicked, with the repaint that outlines its sprite.
// 2. A descriptor of 200,000 sprites over a 512 x 512 sheet:
//      read:    the descriptor read alone (ReadDescriptor), the part of a show that
//               the window cannot avoid;
//      show:    "显示图像" until everything it changed is painted;
//      hover:   a pointer move that names another sprite (a scan of every sprite),
//               with the info line painted;
//      mark:    a far row double-clicked, with its repaint;
//      clear:   "清除数据" until everything it changed is painted.
// 3. For each sheet, and for the same small sheet with 4 sprites (what the process
//    needs whatever it shows), Lumbrack.exe started on it as its own process: the
//    time until the sheet is drawn, its peak working set (read from this process
//    through GetProcessMemoryInfo on the child's handle) after a repaint and an
//    outlined row, and the time it takes to end once its window is closed.
//
// It prints medians and the ratios the goals speak of. A figure, not a verdict: it
// never fails. Usage: show_bench [PATH\Lumbrack.exe] (default: the one built beside).

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/win/benchfiles.h"
#include "bench/win/viewerprocess.h"
#include "model/sheetgeometry.h"
#include "descriptor/sheetfiles.h"
#include "res/resource.h"
#include "tests/e2e/windriver.h"
#include "viewer/lumbrackdlg.h"
#include "viewer/sheetpicture.h"

using namespace Gdiplus::DllExports;
using benchfiles::Frame;

namespace {

const int kRuns = 5;
const int kLargeSide = 4096;
const int kLargeCell = 128;  // 32 x 32 sprites
const int kManySprites = 200000;
const int kManySide = 512;
const int kSmallSprites = 4;
const int kProcessTimeoutMs = 120000;

double Now()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The descriptor read inside the last show, timed through the window's reader hook.
double g_readInShowMs = 0;

DescriptorRead TimedRead(const CString& plistPath, const CString& pngName)
{
    const double start = Now();
    DescriptorRead read = ReadSheetDescriptor(plistPath, pngName);
    g_readInShowMs = Now() - start;
    return read;
}

double TimeDecode(const std::wstring& png)
{
    const double start = Now();
    Gdiplus::GpImage* image = nullptr;
    GdipLoadImageFromFile(png.c_str(), &image);
    UINT w = 0, h = 0;
    GdipGetImageWidth(image, &w);
    GdipGetImageHeight(image, &h);
    GdipDisposeImage(image);
    return Now() - start;
}

double TimeOwnDecode(const std::wstring& png, bool& here)
{
    const double start = Now();
    const LoadedImage loaded(png.c_str());
    const UINT w = loaded.Width(), h = loaded.Height();
    here = loaded.DecodedHere();
    const double ms = Now() - start;
    return (w && h) ? ms : -1;
}

// The window's own decode and the picture it draws from it (the show's two costs
// that grow with the sheet), timed apart.
void TimeDecodeAndPicture(CLumbrackDlg& dlg, const std::wstring& png, double& decodeMs, double& pictureMs)
{
    const double start = Now();
    const LoadedImage loaded(png.c_str());
    const double decoded = Now();
    SheetPicture picture;
    const RECT rect = {kImageLeft, kImageTop, kImageLeft + dlg.m_view.DrawnWidth(),
                       kImageTop + dlg.m_view.DrawnHeight()};
    picture.Draw(dlg.m_hWnd, loaded.Get(), rect, FileStamp());
    decodeMs = decoded - start;
    pictureMs = Now() - decoded;
}

// Paints everything of the window that waits to be painted, its controls included.
void PaintPending(CLumbrackDlg& dlg)
{
    RedrawWindow(dlg, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

double TimeClick(CLumbrackDlg& dlg, int id, bool untilPainted)
{
    const double start = Now();
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dlg, id)));
    if (untilPainted) PaintPending(dlg);
    return Now() - start;
}

// Selects `row`, scrolls it into view (not timed), then times a double-click on it
// and the repaint that outlines its sprite.
double TimeMark(CLumbrackDlg& dlg, int row)
{
    HWND list = ::GetDlgItem(dlg, IDC_SPRITE_LIST);
    LVITEMW select = {};
    select.stateMask = select.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&select));
    ::SendMessageW(list, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
    PaintPending(dlg);
    Pump();
    RECT rc = {LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), LPARAM(&rc));
    const LPARAM at = MAKELPARAM(rc.left + 10, (rc.top + rc.bottom) / 2);
    const double start = Now();
    ::SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(list, WM_LBUTTONUP, 0, at);
    PaintPending(dlg);
    return Now() - start;
}

double TimeHover(CLumbrackDlg& dlg, int x, int y)
{
    const double start = Now();
    dlg.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PaintPending(dlg);
    return Now() - start;
}

void PrintProcess(const viewerprocess::Figures& f, double goalMiB)
{
    if (!f.ok) {
        std::printf("  process: %s\n", f.failure.c_str());
        return;
    }
    // A goal of 0: the figure has none (the floor every sheet starts from).
    char goal[32] = "";
    if (goalMiB > 0) std::snprintf(goal, sizeof goal, " (goal <= %.0f)", goalMiB);
    std::printf(
        "  process: drawn %.0f ms after start; peak working set %.1f MiB%s; ended %.0f ms after WM_CLOSE\n",
        f.shownMs, f.peakMiB, goal, f.closeMs);
}

// 1: the large sheet, in this process.
void LargeSheet(const std::wstring& png, const std::wstring& exe)
{
    std::printf("%d x %d sheet of %d sprites, %.1f MB PNG; medians of %d\n", kLargeSide, kLargeSide,
                (kLargeSide / kLargeCell) * (kLargeSide / kLargeCell),
                double(benchfiles::FileBytes(png)) / 1e6, kRuns);
    std::vector<double> show, first, shownAndPainted, repaint, decode, ownDecode, mark, inShowDecode, picture;
    int rows = 0;
    bool here = false;
    {
        CLumbrackDlg dlg;
        dlg.Create(IDD_MAIN);
        dlg.ImportPng(L"sheet.png", png.c_str());
        Pump();
        TimeDecode(png);  // warms the file cache and the codec
        for (int i = 0; i < kRuns; ++i) {
            show.push_back(TimeClick(dlg, IDC_SHOW, false));
            double start = Now();
            dlg.UpdateWindow();
            first.push_back(Now() - start);
            shownAndPainted.push_back(show.back() + first.back());
            Pump();
            rows = dlg.m_listCtrl.GetItemCount();
            start = Now();
            dlg.Invalidate(TRUE);
            dlg.UpdateWindow();
            repaint.push_back(Now() - start);
            Pump();
            decode.push_back(TimeDecode(png));
            ownDecode.push_back(TimeOwnDecode(png, here));
            double d = 0, p = 0;
            TimeDecodeAndPicture(dlg, png, d, p);
            inShowDecode.push_back(d);
            picture.push_back(p);
            mark.push_back(TimeMark(dlg, 500 + i));
            Pump();
        }
        dlg.DestroyWindow();
    }
    const double d = Median(decode), s = Median(show), r = Median(repaint);
    std::printf("  rows listed %d\n", rows);
    std::printf("  decode alone  %8.1f ms\n", d);
    const double o = Median(ownDecode);
    std::printf("  own decode    %8.1f ms  = %.3f x decode (%s)\n", o, o / d,
                here ? "decoded by the window's PNG decoder" : "loaded by GDI+");
    std::printf("  show          %8.1f ms  = %.3f x decode (goal <= 1.1), %.3f x own decode\n", s, s / d,
                s / o);
    std::printf("  of a show:    %8.1f ms decode + %.1f ms picture (the scaled draw)\n", Median(inShowDecode),
                Median(picture));
    std::printf("  first paint   %8.1f ms\n", Median(first));
    const double visible = Median(shownAndPainted);
    std::printf("  show+paint    %8.1f ms  = %.3f x decode (the sheet on screen)\n", visible, visible / d);
    std::printf("  repaint       %8.1f ms  = %.3f x decode (goal <= 0.05)\n", r, r / d);
    std::printf("  mark+repaint  %8.1f ms\n", Median(mark));
    PrintProcess(viewerprocess::Measure(exe, png, rows, POINT{20 + 300, 50 + 300}, 500, kProcessTimeoutMs),
                 160);
}

// 2: many sprites over a small sheet, in this process.
void ManySprites(const std::wstring& png, const std::wstring& plist, const std::wstring& exe)
{
    std::printf("%d sprites over a %d x %d sheet, %.1f MB descriptor; medians of %d\n", kManySprites,
                kManySide, kManySide, double(benchfiles::FileBytes(plist)) / 1e6, kRuns);
    std::vector<double> read, show, beyondRead, hover, mark, clear;
    int rows = 0;
    {
        CLumbrackDlg dlg;
        dlg.Create(IDD_MAIN);
        dlg.ImportPng(L"many.png", png.c_str());
        dlg.m_pfnReadDescriptor = &TimedRead;
        Pump();
        for (int i = 0; i < kRuns; ++i) {
            {
                const double start = Now();
                const DescriptorRead alone = ReadDescriptor(plist.c_str());
                read.push_back(Now() - start);
                if (alone.descriptor.SpriteCount() != size_t(kManySprites))
                    std::printf("  read: wrong sprite count\n");
            }
            show.push_back(TimeClick(dlg, IDC_SHOW, true));
            beyondRead.push_back(show.back() - g_readInShowMs);
            Pump();
            rows = dlg.m_listCtrl.GetItemCount();
            // Sprites 0 and 1 are the only ones under these points: the hit test
            // scans (nearly) every sprite, and the name changes at each move.
            for (int k = 0; k < 4; ++k) {
                hover.push_back(TimeHover(dlg, 20 + 340, 50 + 340));
                hover.push_back(TimeHover(dlg, 20 + 440, 50 + 340));
            }
            Pump();
            mark.push_back(TimeMark(dlg, kManySprites / 2 + i));
            Pump();
            clear.push_back(TimeClick(dlg, IDC_CLEAR, true));
            Pump();
            dlg.ImportPng(L"many.png", png.c_str());
        }
        dlg.DestroyWindow();
    }
    std::printf("  rows listed %d\n", rows);
    std::printf("  read alone    %8.1f ms\n", Median(read));
    std::printf("  show          %8.1f ms  (goal <= 500)\n", Median(show));
    std::printf("  show - read   %8.1f ms  (the show without its descriptor read)\n", Median(beyondRead));
    std::printf("  hover         %8.2f ms  (goal: within today's ~10)\n", Median(hover));
    std::printf("  mark+repaint  %8.1f ms  (goal <= 50)\n", Median(mark));
    std::printf("  clear         %8.1f ms  (goal <= 50)\n", Median(clear));
    PrintProcess(viewerprocess::Measure(exe, png, rows, POINT{20 + 100, 50 + 100}, kManySprites / 2,
                                        kProcessTimeoutMs),
                 200);
}

std::vector<Frame> LargeFrames()
{
    std::vector<Frame> frames;
    const int grid = kLargeSide / kLargeCell;
    for (int i = 0; i < grid * grid; ++i)
        frames.push_back(Frame{(i % grid) * kLargeCell, (i / grid) * kLargeCell, 127, 127, i % 3 == 0});
    return frames;
}

std::vector<Frame> ManyFrames()
{
    // Sprites 0 and 1 alone in the lower half; all others 2 x 2 in the upper half.
    std::vector<Frame> frames = {{300, 300, 80, 80, false}, {400, 300, 80, 80, false}};
    for (int i = 2; i < kManySprites; ++i)
        frames.push_back(Frame{(i % 256) * 2, ((i / 256) % 128) * 2, 2, 2, i % 7 == 0});
    return frames;
}

}  // namespace

int main(int argc, char** argv)
{
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    const std::wstring exe = argc > 1 ? windriver::WinPath(argv[1]) : windriver::WinPath(LUMBRACK_EXE);
    int rc = 0;
    {
        CWinApp app;
        benchfiles::TempFolder folder(L"show-bench");
        const std::wstring large = folder.Path(L"sheet.png"), many = folder.Path(L"many.png"),
                           small = folder.Path(L"small.png");
        const std::vector<Frame> manyFrames = ManyFrames();
        const double made = Now();
        if (!benchfiles::WriteSheet(large, kLargeSide, kLargeCell) ||
            !benchfiles::WriteDescriptor(folder.Path(L"sheet.plist"), LargeFrames(), kLargeSide,
                                         kLargeSide) ||
            !benchfiles::WriteSheet(many, kManySide, 32) ||
            !benchfiles::WriteDescriptor(folder.Path(L"many.plist"), manyFrames, kManySide, kManySide) ||
            !CopyFileW(many.c_str(), small.c_str(), FALSE) ||
            !benchfiles::WriteDescriptor(
                folder.Path(L"small.plist"),
                std::vector<Frame>(manyFrames.begin(), manyFrames.begin() + kSmallSprites), kManySide,
                kManySide)) {
            std::printf("show_bench: could not write the sheets in %ls\n", folder.Path(L"").c_str());
            rc = 1;
        } else {
            std::printf("sheets made in %.0f ms; viewer %ls\n\n", Now() - made, exe.c_str());
            LargeSheet(large, exe);
            std::printf("\n");
            ManySprites(many, folder.Path(L"many.plist"), exe);
            std::printf("\nthe %d x %d sheet with %d sprites\n", kManySide, kManySide, kSmallSprites);
            PrintProcess(viewerprocess::Measure(exe, small, kSmallSprites, POINT{20 + 100, 50 + 100}, 1,
                                                kProcessTimeoutMs),
                         0);
        }
    }
    Gdiplus::GdiplusShutdown(token);
    return rc;
}
