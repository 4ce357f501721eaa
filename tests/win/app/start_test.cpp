// CLumbrackApp's start-up with the real resources: the main window runs modally
// until it is closed, then start-up returns FALSE with no main window left, and the
// quit message posted for the framework.
#include <gtest/gtest.h>

#include "app/lumbrackapp.h"
#include "tests/win/app/apptest.h"

namespace {

// Closes the main window of this process as soon as it is shown.
void CALLBACK CloseMainWindow(HWND, UINT, UINT_PTR id, DWORD)
{
    if (HWND main = apptest::FindTopLevel(0, L"Lumbrack")) {
        KillTimer(nullptr, id);
        PostMessageW(main, WM_CLOSE, 0, 0);
    }
}

TEST(AppStart, RunsTheMainWindowUntilItClosesThenReturnsFalse)
{
    CWinApp* app = AfxGetApp();
    ASSERT_NE(dynamic_cast<CLumbrackApp*>(app), nullptr);  // the one static application object
    EXPECT_EQ(app->m_pMainWnd, nullptr);

    const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseMainWindow);
    const BOOL result = app->InitInstance();
    KillTimer(nullptr, timer);

    EXPECT_FALSE(result);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(apptest::FindTopLevel(0, L"Lumbrack"), nullptr);
    EXPECT_EQ(
        app->GetRegistryKey(),
        CString(
            L"\u5e94\u7528\u7a0b\u5e8f\u5411\u5bfc\u751f\u6210\u7684\u672c\u5730\u5e94\u7528\u7a0b\u5e8f"));
    // The destroyed main window asked the framework to quit.
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(app->ExitInstance(), 0);
}

TEST(AppStart, RoutesTheHelpCommandToTheStandardHandler)
{
    const AFX_MSGMAP* map = AfxGetApp()->GetMessageMap();
    ASSERT_NE(map, nullptr);
    int helpEntries = 0;
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e)
        if (e->nMessage == WM_COMMAND && e->nID == ID_HELP && e->nLastID == ID_HELP) ++helpEntries;
    EXPECT_EQ(helpEntries, 1);
    EXPECT_EQ(map->pfnGetBaseMap(), CWinApp::GetThisMessageMap());
}

}  // namespace
