#pragma once
// Lumbrack.exe started on a sheet as its own process and measured from outside:
// how long until it shows the sheet, its peak working set, and how long it takes
// to end once its window is closed.

#include <windows.h>

#include <string>

namespace viewerprocess {

struct Figures {
    bool ok = false;
    std::string failure;  // what went wrong when !ok
    double shownMs = 0;   // from start until the rows are listed and the sheet drawn
    double peakMiB = 0;   // peak working set after the show, a repaint and a row outlined
                          // (and the zoom walk, when asked for)
    double closeMs = 0;   // from WM_CLOSE until the process has ended
};

// Starts `exe` on `png`, waits until the list holds `rows` rows and the client
// pixel `probe` no longer shows the dialog's face colour (the sheet is drawn),
// repaints the window, outlines row `markRow` as a double-click does, then reads
// the process's peak working set (GetProcessMemoryInfo on the child's handle) and
// closes the window. With `zoomWalk`, before the memory is read, the wheel steps
// the view over the sheet's centre up the whole zoom ladder and down to its end,
// each step painted. Every wait is bounded by timeoutMs.
Figures Measure(const std::wstring& exe, const std::wstring& png, int rows, POINT probe, int markRow,
                int timeoutMs, bool zoomWalk = false);

}  // namespace viewerprocess
