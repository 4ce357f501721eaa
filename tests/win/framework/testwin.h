#pragma once
// Helpers shared by the framework's window tests.

#include "framework/win/afxwin.h"
#include <functional>

// Dispatches every queued message of this thread (sent ones are delivered too).
inline void PumpMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Pumps for about `ms` milliseconds.
inline void PumpFor(DWORD ms)
{
    DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < ms) {
        PumpMessages();
        ::Sleep(5);
    }
}

// The first visible #32770 window (other than `except`) owned by thread `threadId`.
inline HWND FindDialogOfThread(DWORD threadId, HWND except = nullptr)
{
    struct Search {
        HWND except;
        HWND found;
    } search{except, nullptr};
    ::EnumThreadWindows(
        threadId,
        [](HWND hWnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            wchar_t cls[32] = {};
            ::GetClassNameW(hWnd, cls, 32);
            if (hWnd != s->except && lstrcmpW(cls, L"#32770") == 0 && ::IsWindowVisible(hWnd)) {
                s->found = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline CString WindowText(HWND hWnd)
{
    wchar_t text[1024] = {};
    ::GetWindowTextW(hWnd, text, 1024);
    return CString(text);
}
