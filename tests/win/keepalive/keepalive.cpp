// lumbrack-keepalive: one hidden window and a message loop, until the process is
// killed. Started in the background while the window tests run under Wine, so that
// Wine's desktop process stays up between test programs.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    WNDCLASSW cls = {};
    cls.lpfnWndProc = ::DefWindowProcW;
    cls.hInstance = instance;
    cls.lpszClassName = L"LumbrackKeepAlive";
    if (!::RegisterClassW(&cls)) return 1;
    HWND window = ::CreateWindowExW(0, cls.lpszClassName, L"Lumbrack keep-alive", WS_OVERLAPPED, 0, 0, 1, 1,
                                    nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    return 0;
}
