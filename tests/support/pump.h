#pragma once
// Shared by the window tests: wait for a condition while keeping this thread's
// windows alive.

#include <windows.h>

// Pumps this thread's messages until `done()` holds or timeoutMs passes; true when it held.
template <class Done>
bool PumpUntil(Done done, int timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (int(GetTickCount() - start) > timeoutMs) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}
