// CLumbrackApp's start-up when the main window cannot be created (this program has
// no dialog templates): start-up still returns FALSE, and no pointer to the
// destroyed local window object is left behind as the main window.
#include <gtest/gtest.h>

#include "app/lumbrackapp.h"

TEST(AppStartFailure, ClearsTheMainWindowWhenTheWindowCannotBeCreated)
{
    CWinApp* app = AfxGetApp();
    ASSERT_NE(dynamic_cast<CLumbrackApp*>(app), nullptr);
    ASSERT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(102), MAKEINTRESOURCEW(5)), nullptr);
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(app->ExitInstance(), 0);
}
