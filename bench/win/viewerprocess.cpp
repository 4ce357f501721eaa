/*
 * Drives the viewer in a child process purely through window messages and reads its figures from
 * outside. Measure passes through a chain of stages (window found, rows listed, sheet drawn, view
 * exercised, memory read, window closed); a stage that fails records its reason and drops to the
 * shared cleanup at the end. Settle separates the driven steps, so that one is painted before the
 * next is posted.
 */
#include "bench/win/viewerprocess.h"

#include <commctrl.h>
#include <psapi.h>

#include <chrono>

#include "res/resource.h"
#include "tests/e2e/windriver.h"

namespace viewerprocess {

namespace {

double Now()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Waits until the window's thread has handled everything sent before and has no
// part of the window left to paint.
bool Settle(HWND window, int timeoutMs)
{
    return PumpUntil(
        [&] {
            DWORD_PTR ignored = 0;
            if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored)) return false;
            RECT update;
            // Zero from GetUpdateRect means nothing is left to paint; FALSE keeps the query from
            // erasing the background.
            return !GetUpdateRect(window, &update, FALSE);
        },
        timeoutMs);
}

}  // namespace

Figures Measure(const std::wstring& exe, const std::wstring& png, int rows, POINT probe, int markRow,
                int timeoutMs, bool zoomWalk)
{
    Figures f;
    // Quotes keep paths with spaces whole, and the string is not const because CreateProcessW may
    // write into it.
    std::wstring commandLine = L"\"" + exe + L"\" \"" + png + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    const double start = Now();
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        f.failure = "cannot start the viewer";
        return f;
    }
    HWND window = windriver::WaitForWindow(pi.dwProcessId, L"#32770", L"Lumbrack", timeoutMs);
    HWND list = window ? GetDlgItem(window, IDC_SPRITE_LIST) : nullptr;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Each wait below gets the full timeoutMs for itself, so a slow start can take several times
    // that in total.
    if (!window || !list) {
        f.failure = "no main window";
    } else if (!PumpUntil([&] { return windriver::ListItemCount(list) == rows; }, timeoutMs)) {
        f.failure = "the rows were not listed";
    } else if (!PumpUntil(
                   [&] { return windriver::CaptureClient(window, false).At(probe.x, probe.y) != face; },
                   timeoutMs)) {
        f.failure = "the sheet was not drawn";
    } else {
        f.shownMs = Now() - start;
        // A repaint of the whole window, then a row outlined with its repaint.
        InvalidateRect(window, nullptr, TRUE);
        Settle(window, timeoutMs);
        DWORD_PTR ignored = 0;
        // Scrolled into view first, so that the row's rectangle lies where a click can reach it.
        SendMessageTimeoutW(list, LVM_ENSUREVISIBLE, WPARAM(markRow), FALSE, SMTO_ABORTIFHUNG, 5000,
                            &ignored);
        windriver::ListSelectItem(list, markRow);
        const RECT row = windriver::ListItemRect(list, markRow);
        PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON,
                     MAKELPARAM(row.left + 10, (row.top + row.bottom) / 2));
        PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(row.left + 10, (row.top + row.bottom) / 2));
        Settle(window, timeoutMs);
        if (zoomWalk) {
            // 16 notches in (past 3200 %), 20 out (past 10 %), at the area's centre.
            POINT centre = {20 + 400, 50 + 300};
            // WM_MOUSEWHEEL carries screen coordinates, unlike the button messages above, which
            // take client ones.
            ClientToScreen(window, &centre);
            for (int step = 0; step < 36; ++step) {
                const short delta = step < 16 ? WHEEL_DELTA : -WHEEL_DELTA;
                // WORD keeps the sign bits of a notch out: -120 travels as 0xFF88 in the high
                // word.
                PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(delta)), MAKELPARAM(centre.x, centre.y));
                Settle(window, timeoutMs);
            }
        }

        // The peak covers the process's life so far, start-up and loading included, so it is read
        // before closing begins.
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof counters;
        if (GetProcessMemoryInfo(pi.hProcess, &counters, sizeof counters))
            f.peakMiB = double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);

        const double closing = Now();
        PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(pi.hProcess, DWORD(timeoutMs)) == WAIT_OBJECT_0) {
            f.closeMs = Now() - closing;
            f.ok = f.peakMiB > 0;
            if (!f.ok) f.failure = "no memory figures";
        } else {
            f.failure = "the process did not end after WM_CLOSE";
        }
    }
    // Reached after every stage, failed or not: a wait of 0 only asks whether the viewer still
    // runs, and one that does is ended here.
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return f;
}

}  // namespace viewerprocess
