#pragma once
// Drives windows from outside, as a person or another program would: waits for
// windows, reads their texts and list rows (also in another process), fills an
// open-file dialog, reads the clipboard and captures what is on screen.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/pump.h"

namespace windriver {

// "Z:\work\..." for a Unix path under Wine; other paths only get '\' separators.
std::wstring WinPath(const std::string& path);

// The first visible top-level window of process `pid` (0: any process) with the
// given class and caption (nullptr: any) for which `accept` holds; waits up to
// timeoutMs. Returns nullptr on timeout.
using WindowFilter = bool (*)(HWND);
HWND WaitForWindow(DWORD pid, const wchar_t* className, const wchar_t* caption, int timeoutMs,
                   WindowFilter accept = nullptr);

// An open-file dialog (#32770 with a file-name box) of process `pid`.
HWND WaitForFileDialog(DWORD pid, int timeoutMs);

// Types `path` into the open-file dialog of process `pid` and presses its OK button.
bool FillFileDialog(DWORD pid, const std::wstring& path, int timeoutMs);

// WM_GETTEXT through SendMessageTimeout (works across processes).
std::wstring WindowText(HWND hwnd);

// List-view rows of a window in any process; the buffers live in that process.
int ListItemCount(HWND list);
std::wstring ListItemText(HWND list, int item, int subItem);
bool ListSelectItem(HWND list, int item);
RECT ListItemRect(HWND list, int item);  // the row's bounds in the list's client pixels

// The clipboard's data of `format` as raw bytes (empty when absent).
std::vector<unsigned char> ClipboardBytes(UINT format);

// Pixels of a window's client area as shown on screen (BitBlt from the screen DC).
struct Capture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
Capture CaptureClient(HWND hwnd, bool fromWindowDC);

}  // namespace windriver
