// What looking closely costs on a 4096 x 4096 sheet (as show_bench makes it), in
// one run, against decoding the same sheet:
//   zoom step:  a wheel notch over the sheet's centre, from the message to the
//               pixels drawn, at every rung up the ladder and back down;
//   pan step:   a middle-button drag's pointer move at every rung, with its paint;
//   first step below 100 % after a show: the wheel notch from the fit view that
//               makes the pyramid of halved copies (its one-time cost);
//   Find Next:  over 200,000 sprites, the search with its selection, scroll, mark
//               and repaint (the match near the end, and no match at all);
//   memory:     Lumbrack.exe on the sheet as its own process, its peak working set
//               after the show and a walk over the whole ladder.
// It prints medians and 95th percentiles; a figure, never a verdict.
// Usage: zoom_bench [PATH\Lumbrack.exe] (default: the one built beside).

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/win/benchfiles.h"
#include "bench/win/viewerprocess.h"
#include "res/resource.h"
#include "tests/e2e/windriver.h"
#include "viewer/lumbrackdlg.h"

using namespace Gdiplus::DllExports;
using benchfiles::Frame;

namespace {

const int kSide = 4096;
const int kCell = 128;
const int kRuns = 5;
const int kManySprites = 200000;
const int kProcessTimeoutMs = 120000;

double Now()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t at = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[at];
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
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

// One wheel notch at client (x, y) until its pixels are drawn.
double TimeWheel(CLumbrackDlg& dlg, int x, int y, bool in)
{
    POINT at = {x, y};
    ClientToScreen(dlg.m_hWnd, &at);
    const double start = Now();
    dlg.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(in ? WHEEL_DELTA : -WHEEL_DELTA))),
                    MAKELPARAM(at.x, at.y));
    RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_UPDATENOW);
    return Now() - start;
}

double TimeMove(CLumbrackDlg& dlg, UINT keys, int x, int y)
{
    const double start = Now();
    dlg.SendMessage(WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
    RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_UPDATENOW);
    return Now() - start;
}

std::vector<Frame> LargeFrames()
{
    std::vector<Frame> frames;
    const int grid = kSide / kCell;
    for (int i = 0; i < grid * grid; ++i)
        frames.push_back(Frame{(i % grid) * kCell, (i / grid) * kCell, 127, 127, i % 3 == 0});
    return frames;
}

void Zoom(const std::wstring& png, const std::wstring& exe)
{
    std::printf("%d x %d sheet, %.1f MB PNG\n", kSide, kSide, double(benchfiles::FileBytes(png)) / 1e6);
    std::vector<double> decode, show, firstBelow;
    std::map<double, std::vector<double>> zoomSteps, panSteps;
    {
        CLumbrackDlg dlg;
        dlg.Create(IDD_MAIN);
        dlg.ImportPng(L"sheet.png", png.c_str());
        Pump();
        TimeDecode(png);  // warms the file cache and the codec
        for (int run = 0; run < kRuns; ++run) {
            decode.push_back(TimeDecode(png));
            double start = Now();
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SHOW, BN_CLICKED), LPARAM(::GetDlgItem(dlg, IDC_SHOW)));
            dlg.UpdateWindow();
            show.push_back(Now() - start);
            Pump();
            // From the fit view one notch in: 25 %, the first view below 100 %.
            firstBelow.push_back(TimeWheel(dlg, 420, 350, true));
            Pump();
            // Down to the ladder's end, then up to its top and down again, each step
            // timed at the rung it lands on, with a pan there.
            while (dlg.m_view.ZoomStepAtCentre(false)) {
            }
            dlg.Invalidate(FALSE);
            dlg.UpdateWindow();
            for (int pass = 0; pass < 2; ++pass) {
                const bool in = pass == 0;
                for (;;) {
                    const double before = dlg.m_view.Zoom().Scale();
                    const double ms = TimeWheel(dlg, 420, 350, in);
                    const double scale = dlg.m_view.Zoom().Scale();
                    if (scale == before) break;
                    zoomSteps[scale].push_back(ms);
                    if (dlg.m_view.IsFit()) continue;  // the fit view does not pan
                    dlg.SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(420, 350));
                    for (int k = 1; k <= 6; ++k)
                        panSteps[scale].push_back(TimeMove(dlg, MK_MBUTTON, 420 + 9 * (k % 2 ? k : -k), 350 + 5 * k));
                    dlg.SendMessage(WM_MBUTTONUP, 0, MAKELPARAM(420, 380));
                    Pump();
                }
            }
            dlg.m_view.ZoomToFit();
        }
        dlg.DestroyWindow();
    }
    const double d = Percentile(decode, 0.5);
    std::printf("  decode alone  %8.1f ms (GDI+ load, median of %d)\n", d, kRuns);
    std::printf("  show+paint    %8.1f ms\n", Percentile(show, 0.5));
    const double f = Percentile(firstBelow, 0.5);
    std::printf("  first step below 100 %% after a show: %.1f ms = %.3f x decode (goal <= 0.5)\n", f, f / d);
    std::printf("  %-10s %10s %10s %10s %10s   (goals: median <= 16, p95 <= 33 ms)\n", "rung", "zoom med",
                "zoom p95", "pan med", "pan p95");
    for (const auto& rung : zoomSteps) {
        const std::vector<double>& pans = panSteps[rung.first];
        std::printf("  %8.1f %% %10.2f %10.2f %10s %10s\n", rung.first * 100, Percentile(rung.second, 0.5),
                    Percentile(rung.second, 0.95),
                    pans.empty() ? "-" : std::to_string(Percentile(pans, 0.5)).substr(0, 6).c_str(),
                    pans.empty() ? "-" : std::to_string(Percentile(pans, 0.95)).substr(0, 6).c_str());
    }
    const viewerprocess::Figures fit = viewerprocess::Measure(exe, png, int(LargeFrames().size()),
                                                              POINT{20 + 300, 50 + 300}, 500, kProcessTimeoutMs);
    const viewerprocess::Figures walked = viewerprocess::Measure(
        exe, png, int(LargeFrames().size()), POINT{20 + 300, 50 + 300}, 500, kProcessTimeoutMs, true);
    if (fit.ok && walked.ok)
        std::printf("  process peak working set: %.1f MiB fit view only; %.1f MiB after the whole ladder (goal <= 200)\n",
                    fit.peakMiB, walked.peakMiB);
    else
        std::printf("  process: %s%s\n", fit.failure.c_str(), walked.failure.c_str());
}

void Find(const std::wstring& png, const std::wstring& plist)
{
    std::vector<double> nearEnd, none, search;
    {
        CLumbrackDlg dlg;
        dlg.Create(IDD_MAIN);
        dlg.ImportPng(L"many.png", png.c_str());
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SHOW, BN_CLICKED), LPARAM(::GetDlgItem(dlg, IDC_SHOW)));
        dlg.UpdateWindow();
        Pump();
        std::printf("%d sprites: %d rows\n", kManySprites, dlg.m_listCtrl.GetItemCount());
        for (int run = 0; run < kRuns; ++run) {
            dlg.m_listCtrl.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            wcscpy(dlg.m_findWhat, L"SPRITE_199990.");  // near the end, found without matching case
            double start = Now();
            dlg.FindNext(true);
            RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            nearEnd.push_back(Now() - start);
            Pump();
            // The search over the names alone.
            start = Now();
            dlg.m_view.Find("SPRITE_199990.", 0, true, false);
            search.push_back(Now() - start);
            wcscpy(dlg.m_findWhat, L"no such name");
            start = Now();
            dlg.FindNext(true);
            RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            none.push_back(Now() - start);
            Pump();
        }
        dlg.DestroyWindow();
    }
    std::printf("  Find Next, match near the end %8.1f ms median (goal <= 50)\n", Percentile(nearEnd, 0.5));
    std::printf("  Find Next, no match           %8.1f ms median\n", Percentile(none, 0.5));
    std::printf("  of which the search over the names %.1f ms\n", Percentile(search, 0.5));
    (void)plist;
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
        benchfiles::TempFolder folder(L"zoom-bench");
        const std::wstring large = folder.Path(L"sheet.png"), many = folder.Path(L"many.png");
        std::vector<Frame> manyFrames;
        for (int i = 0; i < kManySprites; ++i) manyFrames.push_back(Frame{(i % 256) * 2, ((i / 256) % 128) * 2, 2, 2, false});
        if (!benchfiles::WriteSheet(large, kSide, kCell) ||
            !benchfiles::WriteDescriptor(folder.Path(L"sheet.plist"), LargeFrames(), kSide, kSide) ||
            !benchfiles::WriteSheet(many, 512, 32) ||
            !benchfiles::WriteDescriptor(folder.Path(L"many.plist"), manyFrames, 512, 512)) {
            std::printf("zoom_bench: could not write the sheets\n");
            rc = 1;
        } else {
            // ZOOM_BENCH_FIND_ONLY set: the search part alone.
            if (!getenv("ZOOM_BENCH_FIND_ONLY")) Zoom(large, exe);
            std::printf("\n");
            Find(many, folder.Path(L"many.plist"));
        }
    }
    Gdiplus::GdiplusShutdown(token);
    return rc;
}
