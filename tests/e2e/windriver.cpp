/*
 * Looks at and operates windows from a separate test process. Windows are found by repeated
 * enumeration until one matches or time runs out, and the handle found is then used to send
 * messages. Each sent message has a 5 s limit, so a program that has stopped answering gives a
 * fallback value instead of blocking the test. List-view requests that carry a structure go
 * through memory allocated in the list's own process, while clipboard and pixel reads need no such
 * memory.
 */
#include "tests/e2e/windriver.h"

#include <commctrl.h>

namespace windriver {

std::wstring WinPath(const std::string& path)
{
    std::wstring out;
    if (!path.empty() && path[0] == '/') out = L"Z:";
    // The length is passed explicitly, so n counts no terminator; an empty path gives n = 0 and an
    // empty result. "/work/a.png" becomes "Z:\work\a.png".
    int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), int(path.size()), nullptr, 0);
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), int(path.size()), &wide[0], n);
    for (wchar_t& ch : wide)
        if (ch == L'/') ch = L'\\';
    return out + wide;
}

namespace {

// The query and its answer, handed to SearchProc through the LPARAM of EnumWindows. A zero pid or
// a null pointer leaves that test out.
struct Search {
    DWORD pid;
    const wchar_t* className;
    const wchar_t* caption;
    WindowFilter accept;
    HWND found;
};

// Returning TRUE goes on to the next window. The first window to pass each test is stored and
// FALSE ends the enumeration.
BOOL CALLBACK SearchProc(HWND hwnd, LPARAM lParam)
{
    Search* s = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (s->pid && pid != s->pid) return TRUE;
    if (!IsWindowVisible(hwnd)) return TRUE;
    wchar_t buf[256];
    if (s->className) {
        GetClassNameW(hwnd, buf, 256);
        if (lstrcmpW(buf, s->className) != 0) return TRUE;
    }
    if (s->caption) {
        buf[0] = 0;
        // Reads the caption without sending the window a message, so a hung program cannot stall
        // the search. The buffer is emptied first so that a failed read compares as an empty
        // caption.
        InternalGetWindowText(hwnd, buf, 256);
        if (lstrcmpW(buf, s->caption) != 0) return TRUE;
    }
    if (s->accept && !s->accept(hwnd)) return TRUE;
    s->found = hwnd;
    return FALSE;
}

HWND FileNameBox(HWND dialog)
{
    // 0x480: the item-based dialog's file-name edit; 0x47C: the classic dialog's combo box.
    HWND box = GetDlgItem(dialog, 0x480);
    return box ? box : GetDlgItem(dialog, 0x47C);
}

// Class #32770 is shared by ordinary dialogs, so a file dialog is told by its controls. While
// these are not yet created the answer is false and the wait goes on.
bool IsFileDialog(HWND hwnd)
{
    return FileNameBox(hwnd) != nullptr && GetDlgItem(hwnd, IDOK);
}

// A block of memory in the process that owns a window. The system does not translate pointers
// inside list-view messages, so the structures must lie where the control can read them. If
// opening the process or allocating fails, address stays null and Write and Read return false.
struct RemoteBuffer {
    HANDLE process = nullptr;
    void* address = nullptr;
    RemoteBuffer(HWND owner, size_t size)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(owner, &pid);
        process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process)
            address = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteBuffer()
    {
        if (address) VirtualFreeEx(process, address, 0, MEM_RELEASE);
        if (process) CloseHandle(process);
    }
    bool Write(size_t offset, const void* data, size_t size)
    {
        SIZE_T done = 0;
        return address &&
               WriteProcessMemory(process, static_cast<char*>(address) + offset, data, size, &done) &&
               done == size;
    }
    bool Read(size_t offset, void* data, size_t size)
    {
        SIZE_T done = 0;
        return address &&
               ReadProcessMemory(process, static_cast<char*>(address) + offset, data, size, &done) &&
               done == size;
    }
    // The address is valid in the other process only: pass it in a message, never dereference it
    // here.
    LPARAM At(size_t offset) const { return reinterpret_cast<LPARAM>(static_cast<char*>(address) + offset); }
};

}  // namespace

HWND WaitForWindow(DWORD pid, const wchar_t* className, const wchar_t* caption, int timeoutMs,
                   WindowFilter accept)
{
    Search s{pid, className, caption, accept, nullptr};
    PumpUntil(
        [&] {
            // The return value is ignored because EnumWindows also returns 0 when the callback
            // stops it early; s.found alone tells success.
            EnumWindows(SearchProc, reinterpret_cast<LPARAM>(&s));
            return s.found != nullptr;
        },
        timeoutMs);
    return s.found;
}

HWND WaitForFileDialog(DWORD pid, int timeoutMs)
{
    return WaitForWindow(pid, L"#32770", nullptr, timeoutMs, IsFileDialog);
}

bool FillFileDialog(DWORD pid, const std::wstring& path, int timeoutMs)
{
    HWND dialog = WaitForFileDialog(pid, timeoutMs);
    if (!dialog) return false;
    DWORD_PTR result = 0;
    // WM_SETTEXT is a system message whose text is carried across processes, so a local pointer
    // will do here.
    if (!SendMessageTimeoutW(FileNameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()),
                             SMTO_ABORTIFHUNG, 5000, &result))
        return false;
    // Posted: the dialog ends inside the click, and its owner's handler goes on from there.
    return PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0) != 0;
}

std::wstring WindowText(HWND hwnd)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return L"<no answer>";
    // One extra character for the terminator. WM_GETTEXT returns the count without it, and the
    // string is cut to that count.
    std::wstring text(size_t(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]),
                             SMTO_ABORTIFHUNG, 5000, &copied))
        return L"<no answer>";
    text.resize(size_t(copied));
    return text;
}

int ListItemCount(HWND list)
{
    DWORD_PTR count = 0;
    // Without an answer count stays 0, so a hung list looks like an empty one.
    SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
    return int(count);
}

std::wstring ListItemText(HWND list, int item, int subItem)
{
    const int chars = 512;
    RemoteBuffer remote(list, sizeof(LVITEMW) + chars * sizeof(wchar_t));
    LVITEMW lvi = {};
    lvi.iSubItem = subItem;
    lvi.cchTextMax = chars;
    // The text area follows the structure in the same remote block, so the pointer must be the
    // remote address, not a local one.
    lvi.pszText = reinterpret_cast<LPWSTR>(remote.At(sizeof(LVITEMW)));
    if (!remote.Write(0, &lvi, sizeof lvi)) return L"<no buffer>";
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(list, LVM_GETITEMTEXTW, WPARAM(item), remote.At(0), SMTO_ABORTIFHUNG, 5000,
                             &length))
        return L"<no answer>";
    std::wstring text(size_t(length), L'\0');
    if (length && !remote.Read(sizeof(LVITEMW), &text[0], size_t(length) * sizeof(wchar_t)))
        return L"<no read>";
    return text;
}

bool ListSelectItem(HWND list, int item)
{
    RemoteBuffer remote(list, sizeof(LVITEMW));
    LVITEMW lvi = {};
    // Only bits named in stateMask are changed; the row's other states stay as they are.
    lvi.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    lvi.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (!remote.Write(0, &lvi, sizeof lvi)) return false;
    DWORD_PTR ok = 0;
    return SendMessageTimeoutW(list, LVM_SETITEMSTATE, WPARAM(item), remote.At(0), SMTO_ABORTIFHUNG, 5000,
                               &ok) &&
           ok;
}

RECT ListItemRect(HWND list, int item)
{
    // LVM_GETITEMRECT reads the kind of rectangle wanted from the left field, so the structure is
    // written before the call and read back after it.
    RECT rect = {LVIR_BOUNDS, 0, 0, 0};
    RemoteBuffer remote(list, sizeof rect);
    DWORD_PTR ok = 0;
    if (!remote.Write(0, &rect, sizeof rect) ||
        !SendMessageTimeoutW(list, LVM_GETITEMRECT, WPARAM(item), remote.At(0), SMTO_ABORTIFHUNG, 5000,
                             &ok) ||
        !ok || !remote.Read(0, &rect, sizeof rect))
        return RECT{0, 0, 0, 0};
    return rect;
}

std::vector<unsigned char> ClipboardBytes(UINT format)
{
    std::vector<unsigned char> bytes;
    // Only one window at a time can hold the clipboard open, so opening is retried for up to 3 s.
    if (!PumpUntil([] { return OpenClipboard(nullptr) != 0; }, 3000)) return bytes;
    if (HANDLE data = GetClipboardData(format)) {
        if (const unsigned char* p = static_cast<const unsigned char*>(GlobalLock(data))) {
            // The handle stays the clipboard's property and is not freed here. GlobalSize may
            // exceed the size first asked for, so extra bytes can follow the data.
            bytes.assign(p, p + GlobalSize(data));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return bytes;
}

Capture CaptureClient(HWND hwnd, bool fromWindowDC)
{
    Capture cap;
    RECT rc;
    GetClientRect(hwnd, &rc);
    cap.width = rc.right;
    cap.height = rc.bottom;
    POINT origin = {0, 0};
    // Copying from the screen needs the client area's screen position and includes whatever covers
    // it; the window's own DC starts at 0, 0.
    if (!fromWindowDC) ClientToScreen(hwnd, &origin);
    HDC source = GetDC(fromWindowDC ? hwnd : nullptr);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = cap.width;
    // A negative height stores the top row first, which is the order Capture::At indexes.
    bi.bmiHeader.biHeight = -cap.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, cap.width, cap.height, source, origin.x, origin.y, SRCCOPY);
    // GDI may batch its drawing calls; the copy must be finished before the bits are read
    // directly.
    GdiFlush();
    cap.pixels.resize(size_t(cap.width) * size_t(cap.height));
    const DWORD* p = static_cast<const DWORD*>(bits);
    for (size_t i = 0; i < cap.pixels.size(); ++i)  // DIB order is 0x00RRGGBB; COLORREF is 0x00BBGGRR
        cap.pixels[i] = RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF);
    // The bitmap has to be selected out of the DC before it can be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(fromWindowDC ? hwnd : nullptr, source);
    return cap;
}

}  // namespace windriver
