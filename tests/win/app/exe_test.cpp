// The real Lumbrack.exe as its own process: its window, the common controls it
// loaded, the About box on a system command, a sheet from the command line, and its
// end on WM_CLOSE.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/win/app/apptest.h"

namespace {

class LumbrackProcess {
public:
    explicit LumbrackProcess(const std::wstring& argument = L"")
    {
        std::wstring line = L"\"" + apptest::LumbrackExe() + L"\"";
        if (!argument.empty()) line += L" \"" + argument + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &m_info))
            m_info = {};
    }
    ~LumbrackProcess()
    {
        if (!m_info.hProcess) return;
        if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(m_info.hProcess, 99);
            WaitForSingleObject(m_info.hProcess, 5000);
        }
        CloseHandle(m_info.hThread);
        CloseHandle(m_info.hProcess);
    }
    bool Started() const { return m_info.hProcess != nullptr; }
    DWORD Pid() const { return m_info.dwProcessId; }
    DWORD Tid() const { return m_info.dwThreadId; }

    // The window captioned `caption` of this process, waiting up to timeoutMs.
    HWND WaitForWindow(const wchar_t* caption, int timeoutMs) const
    {
        HWND found = nullptr;
        PumpUntil([&] { return (found = apptest::FindTopLevel(Pid(), caption)) != nullptr; }, timeoutMs);
        return found;
    }
    // The exit code once the process ended within timeoutMs; STILL_ACTIVE otherwise.
    DWORD WaitForExit(int timeoutMs) const
    {
        WaitForSingleObject(m_info.hProcess, DWORD(timeoutMs));
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(m_info.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION m_info = {};
};

TEST(LumbrackExe, ShowsItsWindowAndEndsWithCodeZeroOnClose)
{
    LumbrackProcess app;
    ASSERT_TRUE(app.Started());
    HWND main = app.WaitForWindow(L"Lumbrack", 20000);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(apptest::ClassName(main), L"#32770");
    // Nothing loaded: both labels empty.
    EXPECT_EQ(apptest::WindowText(GetDlgItem(main, IDC_FILE_NAME)), L"");
    EXPECT_EQ(apptest::WindowText(GetDlgItem(main, IDC_INFO)), L"");

    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.WaitForExit(10000), 0u);
    EXPECT_FALSE(IsWindow(main));
}

TEST(LumbrackExe, LoadsCommonControls6ForItsListView)
{
    LumbrackProcess app;
    ASSERT_TRUE(app.Started());
    HWND main = app.WaitForWindow(L"Lumbrack", 20000);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(GetDlgItem(main, IDC_SPRITE_LIST), nullptr);
    // The list view exists, so the common controls are loaded: version 6 only.
    const auto loaded = apptest::LoadedModules(app.Pid(), L"comctl32.dll");
    ASSERT_FALSE(loaded.empty());
    for (const std::wstring& path : loaded) EXPECT_TRUE(apptest::IsCommonControls6(path)) << path;
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.WaitForExit(10000), 0u);
}

TEST(LumbrackExe, SystemCommand16OpensTheAboutBoxAndEscapeClosesIt)
{
    LumbrackProcess app;
    ASSERT_TRUE(app.Started());
    HWND main = app.WaitForWindow(L"Lumbrack", 20000);
    ASSERT_NE(main, nullptr);

    PostMessageW(main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = app.WaitForWindow(apptest::kAboutCaption, 10000);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(apptest::WindowText(GetDlgItem(about, IDOK)), L"\u786e\u5b9a");

    // Escape, pressed on the control that has the focus in that process.
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof(gui);
    HWND focus = about;
    if (GetGUIThreadInfo(app.Tid(), &gui) && gui.hwndFocus) focus = gui.hwndFocus;
    PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageW(focus, WM_KEYUP, VK_ESCAPE, 0xC0000001);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(about); }, 10000));

    // The main window goes on; closing it ends the program.
    EXPECT_TRUE(IsWindowVisible(main));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.WaitForExit(10000), 0u);
}

TEST(LumbrackExe, OpensTheSheetNamedOnItsCommandLine)
{
    LumbrackProcess app(apptest::WinPath(LUMBRACK_SOURCE_DIR "/examples/sample.png"));
    ASSERT_TRUE(app.Started());
    HWND main = app.WaitForWindow(L"Lumbrack", 20000);
    ASSERT_NE(main, nullptr);
    // 1024 x 512: scale 800 / 1024.
    const std::wstring line = L"\u5bbd=1024.000000    \u9ad8=512.000000    \u7f29\u653e\u6bd4=0.781250";
    EXPECT_TRUE(PumpUntil([&] { return apptest::WindowText(GetDlgItem(main, IDC_INFO)) == line; }, 5000))
        << "info line: " << testing::PrintToString(apptest::WindowText(GetDlgItem(main, IDC_INFO)));
    EXPECT_EQ(apptest::WindowText(GetDlgItem(main, IDC_FILE_NAME)), L"sample.png");
    EXPECT_EQ(SendMessageW(GetDlgItem(main, IDC_SPRITE_LIST), LVM_GETITEMCOUNT, 0, 0), 61);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.WaitForExit(10000), 0u);
}

}  // namespace
