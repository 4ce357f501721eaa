/*
 * Keeps the current application object in one file-level pointer and runs its message loop.
 * Constructing a CWinApp sets the pointer and registers two hooks, which pass commands to that
 * object and tell it that a window has ended. If that was the main window, a quit message is
 * posted, Run leaves its loop and returns what ExitInstance gives.
 */
#include "framework/win/app.h"

namespace {
CWinApp* g_currentApp = nullptr;

BOOL RouteCommandToApp(UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return g_currentApp && g_currentApp->OnCmdMsg(code, id, wParam, lParam, pResult);
}

void EndLoopWithMainWindow(CWnd* pWnd)
{
    if (g_currentApp && g_currentApp->m_pMainWnd == pWnd) {
        g_currentApp->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
}

// How every window reaches the current application object.
const LumbrackAppHooks kAppHooks = {&RouteCommandToApp, &EndLoopWithMainWindow};
}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CString AfxGetExeName()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result equal to the size passed means that the path was cut, so it counts as a failure and
    // gives an empty name.
    if (length == 0 || length >= MAX_PATH) return CString();
    CString full(path);
    int slash = -1;
    for (int i = 0; i < full.GetLength(); ++i)
        if (full[i] == L'\\' || full[i] == L'/') slash = i;
    CString name = full.Mid(slash + 1);
    int dot = -1;
    // The last dot counts: "tool.v2.exe" gives "tool.v2".
    for (int i = 0; i < name.GetLength(); ++i)
        if (name[i] == L'.') dot = i;
    return dot >= 0 ? name.Left(dot) : name;
}

CWinApp::CWinApp() : m_hInstance(::GetModuleHandleW(nullptr)), m_strAppName(AfxGetExeName())
{
    g_currentApp = this;
    LumbrackSetAppHooks(&kAppHooks);
}

CWinApp::~CWinApp()
{
    // An application constructed later has taken the pointer over and stays current.
    if (g_currentApp == this) g_currentApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}
int CWinApp::ExitInstance()
{
    return 0;
}

int CWinApp::Run()
{
    MSG msg;
    for (;;) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // GetMessage returns 0 for WM_QUIT and -1 for an error; both end the loop.
        if (got == 0 || got == -1) break;
        if (LumbrackPreTranslateChain(&msg, nullptr)) continue;
        HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
        if (main && ::IsDialogMessageW(main, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return ExitInstance();
}

void CWinApp::SetRegistryKey(LPCWSTR key)
{
    m_strRegistryKey = key;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return ::LoadIconW(m_hInstance, MAKEINTRESOURCEW(nIDResource));
}

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp()
{
    return g_currentApp;
}
HINSTANCE AfxGetInstanceHandle()
{
    return ::GetModuleHandleW(nullptr);
}
void AfxEnableControlContainer(void*) {}
