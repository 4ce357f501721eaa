// The application object: current application, name, help command, main window, run loop.
#include <gtest/gtest.h>
#include <thread>
#include "framework/win/afxwin.h"
#include "tests/win/framework/testres.h"
#include "tests/win/framework/testwin.h"

namespace {

// Checks the application object against real windows and the thread's message queue. CTestApp
// counts the help commands that reach its message map and lets a test choose what ExitInstance
// returns. The tests send or post commands to a dialog, then look at these fields, at m_pMainWnd
// and at WM_QUIT. Each CTestApp lives in a local scope, and the first test expects AfxGetApp to be
// null before and after its own. BoxReader reads a message box from a second thread while
// AfxMessageBox blocks the first.
class CTestApp : public CWinAppEx {
public:
    int helps = 0;
    int exitCode = 0;
    void OnHelpCommand()
    {
        ++helps;
        CWinApp::OnHelp();
    }
    int ExitInstance() override { return exitCode; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinAppEx)
    ON_COMMAND(ID_HELP, &CTestApp::OnHelpCommand)
END_MESSAGE_MAP()

TEST(App, RegistersItselfAndNamesItselfAfterTheExecutable)
{
    EXPECT_EQ(nullptr, AfxGetApp());
    {
        CTestApp app;
        EXPECT_EQ(&app, AfxGetApp());
        EXPECT_EQ(CString(L"framework_test"), app.m_strAppName);
        EXPECT_EQ(::GetModuleHandleW(nullptr), app.m_hInstance);
        EXPECT_EQ(::GetModuleHandleW(nullptr), AfxGetInstanceHandle());
        EXPECT_EQ(nullptr, app.m_pMainWnd);
        app.SetRegistryKey(L"Lumbrack test key");
        EXPECT_EQ(CString(L"Lumbrack test key"), app.GetRegistryKey());
        EXPECT_FALSE(app.m_bResourceSmartUpdate);
        EXPECT_TRUE(app.InitInstance());
    }
    // The block has ended, so the destructor must have withdrawn the pointer that the constructor
    // registered.
    EXPECT_EQ(nullptr, AfxGetApp());
}

TEST(App, UnhandledCommandGoesToTheApplicationsMap)
{
    CTestApp app;
    CDialog dlg(IDD_FW_TEST);
    ASSERT_TRUE(dlg.Create());
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 1), 0);  // from an accelerator
    EXPECT_EQ(2, app.helps);
    // The map entry covers a single id, so the neighbouring command leaves the count at 2.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP + 1, 0), 0);
    EXPECT_EQ(2, app.helps);
}

TEST(App, DestroyingTheMainWindowClearsItAndQuits)
{
    CTestApp app;
    CDialog dlg(IDD_FW_TEST);
    ASSERT_TRUE(dlg.Create());
    app.m_pMainWnd = &dlg;
    MSG msg;
    // A quit message left over from an earlier test would let the check after DestroyWindow pass
    // for the wrong reason.
    EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    dlg.DestroyWindow();
    EXPECT_EQ(nullptr, app.m_pMainWnd);
    // PM_REMOVE takes the quit message out, or it would end the message loop of a later test on
    // this thread.
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(0u, msg.wParam);
}

TEST(App, RunPumpsUntilQuitAndReturnsExitInstance)
{
    CTestApp app;
    app.exitCode = 7;
    CDialog dlg(IDD_FW_TEST);
    ASSERT_TRUE(dlg.Create());
    ::PostMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
    ::PostQuitMessage(3);
    // Both messages are already queued, so Run cannot block. Windows hands out WM_QUIT only after
    // the posted messages, so the help command comes first. The result is ExitInstance's 7, not
    // the 3 given to PostQuitMessage.
    EXPECT_EQ(7, app.Run());
    EXPECT_EQ(1, app.helps) << "messages before the quit were dispatched";
}

TEST(App, LoadIconFindsNothingForAMissingId)
{
    CTestApp app;
    EXPECT_EQ(nullptr, app.LoadIcon(4321));
}

// Reads the caption and text of the message box that appears on `thread`, then closes it.
struct BoxReader {
    // Written on the helper thread; the tests read them only after join.
    CString caption, text;
    void Run(DWORD thread)
    {
        // 500 tries, 10 ms apart, give the box about five seconds to appear; after that both
        // strings stay empty.
        for (int i = 0; i < 500; ++i) {
            HWND box = FindDialogOfThread(thread);
            if (box) {
                caption = WindowText(box);
                text = WindowText(::GetDlgItem(box, 0xFFFF));
                ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return;
            }
            ::Sleep(10);
        }
    }
};

TEST(MessageBox, CaptionIsTheApplicationName)
{
    DWORD self = ::GetCurrentThreadId();
    {
        CTestApp app;
        app.m_strAppName = L"Lumbrack";
        BoxReader reader;
        // AfxMessageBox does not return until the box is closed, so the reader must already be
        // running on another thread. It gets this thread's id because the box appears here.
        std::thread closer([&] { reader.Run(self); });
        int result = AfxMessageBox(L"Hello\nworld", MB_OK | MB_ICONEXCLAMATION);
        closer.join();
        EXPECT_EQ(IDOK, result);
        EXPECT_EQ(CString(L"Lumbrack"), reader.caption);
        EXPECT_EQ(CString(L"Hello\nworld"), reader.text);
    }
    // Without an application object: the executable's name.
    BoxReader reader;
    std::thread closer([&] { reader.Run(self); });
    AfxMessageBox(L"x");
    closer.join();
    EXPECT_EQ(CString(L"framework_test"), reader.caption);
}

}  // namespace
