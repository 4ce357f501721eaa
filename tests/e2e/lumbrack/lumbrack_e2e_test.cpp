// The real Lumbrack.exe, started as its own process and driven from outside the way
// a person would drive it: buttons, the open-file dialog, the pointer, the list.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/windriver.h"
#include "tests/support/fixture.h"

using namespace windriver;

namespace {

const int kWait = 15000;

std::wstring Fixture(const char* name)
{
    return RequireFixture(WinPath(FixtureUnixPath(name)));
}

// One running Lumbrack.exe; ended (closed, or killed if it does not close) at scope exit.
class Program {
public:
    explicit Program(const std::wstring& argument = L"")
    {
        std::wstring exe = WinPath(LUMBRACK_EXE);
        std::wstring commandLine = L"\"" + exe + L"\"";
        if (!argument.empty()) commandLine += L" \"" + argument + L"\"";
        // Started in a folder without sheets: nothing may depend on the current directory.
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        started_ = CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, temp,
                                  &si, &pi_) != 0;
        if (started_) window_ = WaitForWindow(pi_.dwProcessId, L"#32770", L"Lumbrack", kWait);
    }
    ~Program()
    {
        if (!started_) return;
        if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
            if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(pi_.hProcess, 5000) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 1);
        }
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return started_; }
    HWND Window() const { return window_; }
    HWND Item(int id) const { return GetDlgItem(window_, id); }
    DWORD Pid() const { return pi_.dwProcessId; }
    HANDLE Process() const { return pi_.hProcess; }

private:
    bool started_ = false;
    PROCESS_INFORMATION pi_ = {};
    HWND window_ = nullptr;
};

// What the window shows after "显示图像" on the tcc_issue_1 sheet (128 x 256, three
// sprites: the descriptor's blocks read by hand).
const wchar_t* const kTccRows[3][7] = {
    {L"0", L"tcc_grossini_dance_01.png", L"51", L"109", L"2", L"79", L"是"},
    {L"1", L"tcc_grossini_dance_05.png", L"75", L"109", L"2", L"2", L"是"},
    {L"2", L"tcc_grossini_dance_08.png", L"51", L"109", L"2", L"132", L"否"},
};
const wchar_t kTccInfo[] = L"宽=128.000000    高=256.000000    缩放比=1.000000";

void ExpectTccShown(const Program& p)
{
    HWND list = p.Item(IDC_SPRITE_LIST);
    ASSERT_TRUE(PumpUntil([&] { return ListItemCount(list) == 3; }, kWait)) << ListItemCount(list);
    EXPECT_EQ(WindowText(p.Item(IDC_FILE_NAME)), L"tcc_issue_1.png");
    EXPECT_EQ(WindowText(p.Item(IDC_INFO)), kTccInfo);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 7; ++col)
            EXPECT_EQ(ListItemText(list, row, col), kTccRows[row][col]) << "row " << row << " column " << col;
}

void ClearClipboard()
{
    ASSERT_TRUE(PumpUntil([] { return OpenClipboard(nullptr) != 0; }, 3000));
    EmptyClipboard();
    CloseClipboard();
}

LPARAM ClientPoint(int x, int y)
{
    return MAKELPARAM(x, y);
}

TEST(LumbrackExe, WindowAppearsAndCloseEndsTheProcessWithZero)
{
    Program p;
    ASSERT_TRUE(p.Started());
    ASSERT_NE(p.Window(), nullptr) << "no window \"Lumbrack\"";
    EXPECT_EQ(WindowText(p.Item(IDC_IMPORT)), L"导入PNG");
    EXPECT_EQ(ListItemCount(p.Item(IDC_SPRITE_LIST)), 0);
    PostMessageW(p.Window(), WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(p.Process(), kWait), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(p.Process(), &code);
    EXPECT_EQ(code, 0u);
}

TEST(LumbrackExe, ImportThroughTheOpenFileDialogThenShow)
{
    Program p;
    ASSERT_NE(p.Window(), nullptr);
    // A modal dialog opens inside the click: post it, then work the dialog.
    PostMessageW(p.Item(IDC_IMPORT), BM_CLICK, 0, 0);
    ASSERT_TRUE(FillFileDialog(p.Pid(), Fixture("tcc_issue_1.png"), kWait)) << "no open-file dialog";
    ASSERT_TRUE(PumpUntil([&] { return WindowText(p.Item(IDC_FILE_NAME)) == L"tcc_issue_1.png"; }, kWait))
        << "label: " << testing::PrintToString(WindowText(p.Item(IDC_FILE_NAME)));
    EXPECT_EQ(ListItemCount(p.Item(IDC_SPRITE_LIST)), 0) << "import alone lists nothing";
    PostMessageW(p.Item(IDC_SHOW), BM_CLICK, 0, 0);
    ExpectTccShown(p);
}

TEST(LumbrackExe, CommandLinePathIsShownWithoutTheDialog)
{
    Program p(Fixture("tcc_issue_1.png"));
    ASSERT_NE(p.Window(), nullptr);
    ExpectTccShown(p);
    EXPECT_EQ(WaitForFileDialog(p.Pid(), 300), nullptr);
}

TEST(LumbrackExe, CommandLineWithAMissingDescriptorSaysSo)
{
    // Only the sheet is copied: its descriptor is missing, the sheet still loads.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring dir = std::wstring(temp) + L"lumbrack-e2e-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir.c_str(), nullptr);
    std::wstring png = dir + L"\\lonely.png";
    ASSERT_TRUE(CopyFileW(Fixture("hero0.png").c_str(), png.c_str(), FALSE));
    {
        Program p(png);
        ASSERT_NE(p.Window(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return WindowText(p.Item(IDC_INFO)) == L"读取plist错误..."; }, kWait))
            << testing::PrintToString(WindowText(p.Item(IDC_INFO)));
        EXPECT_EQ(WindowText(p.Item(IDC_FILE_NAME)), L"lonely.png");
        EXPECT_EQ(ListItemCount(p.Item(IDC_SPRITE_LIST)), 0);
    }
    DeleteFileW(png.c_str());
    RemoveDirectoryW(dir.c_str());
}

TEST(LumbrackExe, HoverClickAndDoubleClickOnAShownSheet)
{
    Program p(Fixture("tcc_issue_1.png"));
    ASSERT_NE(p.Window(), nullptr);
    HWND list = p.Item(IDC_SPRITE_LIST);
    ASSERT_TRUE(PumpUntil([&] { return ListItemCount(list) == 3; }, kWait));
    HWND info = p.Item(IDC_INFO);

    // Hover: sheet pixel (50, 100) lies in sprite 0 (rotated: 2..111 x 79..130); scale 1.
    PostMessageW(p.Window(), WM_MOUSEMOVE, 0, ClientPoint(20 + 50, 50 + 100));
    EXPECT_TRUE(PumpUntil([&] { return WindowText(info) == L"tcc_grossini_dance_01.png"; }, kWait))
        << testing::PrintToString(WindowText(info));

    // Click: sheet pixel (20, 150) lies only in sprite 2 (2..53 x 132..241).
    ClearClipboard();
    PostMessageW(p.Window(), WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(20 + 20, 50 + 150));
    PostMessageW(p.Window(), WM_LBUTTONUP, 0, ClientPoint(20 + 20, 50 + 150));
    // The wait only asks whether the text is there: opening the clipboard to look
    // would hold it just when the viewer tries to open it for the copy.
    ASSERT_TRUE(PumpUntil([] { return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0; }, kWait))
        << "nothing copied; info line: " << testing::PrintToString(WindowText(info));
    std::vector<unsigned char> text = ClipboardBytes(CF_TEXT);
    const char expected[] = "tcc_grossini_dance_08.png";
    ASSERT_GE(text.size(), sizeof expected);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data())), expected);
    std::vector<unsigned char> wide = ClipboardBytes(CF_UNICODETEXT);
    ASSERT_GE(wide.size(), sizeof(L"tcc_grossini_dance_08.png"));
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(wide.data())), L"tcc_grossini_dance_08.png");

    // Double-click row 2 (x 2, y 132, w 51, h 109, "否"): the mark is (22, 182) 51 x 109.
    Capture before = CaptureClient(p.Window(), false);
    ASSERT_TRUE(ListSelectItem(list, 2));
    RECT row = ListItemRect(list, 2);
    ASSERT_GT(row.bottom, row.top);
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(row.left + 10, (row.top + row.bottom) / 2));
    const int left = 22, top = 182, right = 22 + 51, bottom = 182 + 109;
    Capture after;
    bool outlined = PumpUntil(
        [&] {
            after = CaptureClient(p.Window(), false);
            return after.At(left, top + 50) == RGB(255, 0, 0);
        },
        kWait);
    ASSERT_TRUE(outlined) << std::hex << after.At(left, top + 50);
    EXPECT_EQ(after.At(left - 1, top + 50), RGB(255, 0, 0));  // the 2-pixel pen covers x - 1 and x
    EXPECT_EQ(after.At(right, top + 30), RGB(255, 0, 0));     // right edge
    EXPECT_EQ(after.At(left + 20, bottom), RGB(255, 0, 0));   // bottom edge
    EXPECT_EQ(after.At(left + 20, top), RGB(255, 0, 0));      // top edge
    EXPECT_EQ(after.At(left + 25, top + 50), before.At(left + 25, top + 50));  // inside: the sheet as before
    EXPECT_NE(before.At(left, top + 50), RGB(255, 0, 0));
}

}  // namespace
