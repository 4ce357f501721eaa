// Real key presses (SendInput) on the main window, its messages handled as its
// modal run handles them: Enter never closes the window; it presses the push button
// with the focus or outlines the list's selected row. Escape, Alt+F4 and the close
// box close it.

#include "tests/win/viewer/viewertest.h"

#include <atomic>
#include <thread>
#include <vector>

namespace viewertest {
namespace {

const int kWaitMs = 5000;

class KeyboardTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        Activate();
    }

    // The window in front, as a person would have it before typing.
    void Activate()
    {
        ::ShowWindow(Dlg().m_hWnd, SW_SHOW);
        ::SetForegroundWindow(Dlg().m_hWnd);
        PumpDialogUntil([] { return false; }, 50);
        ASSERT_EQ(::GetForegroundWindow(), Dlg().m_hWnd) << "the window cannot be brought to the front";
    }

    // Presses the keys in order and releases them in reverse, as real input; then
    // handles messages until the release of the first key has been handled or
    // `done` holds (bounded).
    template <class Done>
    bool Press(const std::vector<WORD>& keys, Done done)
    {
        std::vector<INPUT> inputs;
        for (WORD key : keys) inputs.push_back(KeyInput(key, 0));
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            inputs.push_back(KeyInput(*it, KEYEVENTF_KEYUP));
        m_awaitedRelease = keys.front();
        m_released = false;
        if (::SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size()) return false;
        return PumpDialogUntil([&] { return m_released || done(); }, kWaitMs);
    }
    bool Press(const std::vector<WORD>& keys)
    {
        return Press(keys, [] { return false; });
    }

    // Handles this thread's messages as the dialog's modal loop does (pre-translation,
    // then the dialog manager, then dispatch) until `done` holds or timeoutMs passes.
    template <class Done>
    bool PumpDialogUntil(Done done, int timeoutMs)
    {
        const DWORD start = GetTickCount();
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if ((msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) && msg.wParam == m_awaitedRelease)
                    m_released = true;
                if (LumbrackPreTranslateChain(&msg, Dlg().m_hWnd)) continue;
                if (IsDialogMessageW(Dlg().m_hWnd, &msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (done()) return true;
            if (int(GetTickCount() - start) > timeoutMs) return false;
            Sleep(5);
        }
    }

    // Open and visible, with no result of a dialog end recorded.
    bool StillOpen() const { return m_dlg->GetModalResult() == -1 && ::IsWindowVisible(m_dlg->m_hWnd); }

    void Focus(int id)
    {
        ::SetFocus(Item(id));
        ASSERT_EQ(::GetFocus(), Item(id));
    }

    void Select(int row)
    {
        LVITEMW item = {};
        item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(Item(IDC_SPRITE_LIST), LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
    }

private:
    static INPUT KeyInput(WORD key, DWORD flags)
    {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = flags;
        return input;
    }

    WORD m_awaitedRelease = 0;
    bool m_released = false;
};

TEST_F(KeyboardTest, EnterRightAfterStartPressesImportAndKeepsTheWindow)
{
    ASSERT_EQ(::GetFocus(), Item(IDC_IMPORT)) << "the start-up focus";
    // A person cancels the open-file dialog that the press brings up.
    std::atomic<bool> done{false}, appeared{false};
    std::thread person([&] {
        HWND dialog = windriver::WaitForFileDialog(GetCurrentProcessId(), 15000);
        appeared = dialog != nullptr;
        if (dialog) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        done = true;
    });
    Press({VK_RETURN}, [&] { return done.load(); });
    PumpDialogUntil([&] { return done.load(); }, 20000);
    person.join();
    EXPECT_TRUE(appeared) << "Enter did not press 导入PNG";
    EXPECT_TRUE(StillOpen()) << "result " << Dlg().GetModalResult();
}

TEST_F(KeyboardTest, EnterPressesThePushButtonWithTheFocus)
{
    const std::wstring png = Fixture("tcc_issue_1.png");
    Import(png);
    Focus(IDC_SHOW);
    ASSERT_TRUE(Press({VK_RETURN}));
    EXPECT_EQ(RowCount(), 3) << "显示图像 pressed";
    EXPECT_EQ(Text(IDC_INFO), L"宽=128.000000    高=256.000000    缩放比=1.000000");
    EXPECT_TRUE(StillOpen());

    Focus(IDC_CLEAR);
    ASSERT_TRUE(Press({VK_RETURN}));
    EXPECT_EQ(RowCount(), 0) << "清除数据 pressed";
    EXPECT_TRUE(StillOpen());
}

TEST_F(KeyboardTest, EnterOnTheListOutlinesTheSelectedRowAsADoubleClickDoes)
{
    ImportAndShow(Fixture("tcc_issue_1.png"));
    Focus(IDC_SPRITE_LIST);
    ASSERT_TRUE(Press({VK_RETURN}));
    EXPECT_TRUE(NoMark()) << "no row selected: nothing";
    EXPECT_TRUE(StillOpen());

    Select(2);
    ASSERT_TRUE(Press({VK_RETURN}));
    EXPECT_TRUE(StillOpen());
    const MarkRect mark = Dlg().m_view.Mark();
    EXPECT_EQ(mark.x, 22);
    EXPECT_EQ(mark.y, 182);
    EXPECT_EQ(mark.w, 51);
    EXPECT_EQ(mark.h, 109);
    EXPECT_EQ(Paint().At(22, 182 + 50), RGB(255, 0, 0));
}

TEST_F(KeyboardTest, EscapeAltF4AndTheCloseBoxCloseTheWindow)
{
    const struct {
        const char* how;
        std::vector<WORD> keys;  // none: the close box
    } cases[] = {{"Escape", {VK_ESCAPE}}, {"Alt+F4", {VK_MENU, VK_F4}}, {"close box", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ImportAndShow(Fixture("tcc_issue_1.png"));
        Focus(IDC_SPRITE_LIST);
        if (c.keys.empty())
            ::PostMessageW(Dlg().m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            Press(c.keys, [&] { return Dlg().GetModalResult() != -1; });
        EXPECT_TRUE(PumpDialogUntil([&] { return Dlg().GetModalResult() != -1; }, kWaitMs));
        EXPECT_EQ(Dlg().GetModalResult(), IDCANCEL);
        EXPECT_FALSE(::IsWindowVisible(Dlg().m_hWnd));

        Dlg().DestroyWindow();
        m_dlg.reset(new CLumbrackDlg);
        ASSERT_TRUE(m_dlg->Create(IDD_MAIN));
        Activate();
    }
}

}  // namespace
}  // namespace viewertest
