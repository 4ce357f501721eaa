// The About box: its texts, how it closes, and which system commands of the main
// window open it. Modal runs are driven from a timer that fires inside their loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "viewer/aboutdlg.h"
#include "res/resource.h"
#include "tests/win/app/apptest.h"
#include "viewer/lumbrackdlg.h"

using apptest::kAboutCaption;

namespace {

// Watches for the About box of this thread while a modal run is going on; once it
// is shown, records what it shows and closes it the chosen way. A box that does not
// close within 3 s is ended with -2, so that a failure cannot hang the test.
class AboutDriver {
public:
    enum class Close { Button, Enter, Escape };

    explicit AboutDriver(Close how) : m_how(how)
    {
        s_current = this;
        m_timer = SetTimer(nullptr, 0, 30, &AboutDriver::Tick);
    }
    ~AboutDriver()
    {
        KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }

    HWND seen = nullptr;              // the About box, once it was shown
    HWND owner = nullptr;             // its owner window
    BOOL ownerEnabled = TRUE;         // whether the owner accepted input while the box was up
    std::vector<std::wstring> texts;  // its controls' texts, in tab order
    int shownCount = 0;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_current) s_current->OnTick();
    }

    void OnTick()
    {
        HWND box = apptest::FindTopLevel(0, kAboutCaption);
        if (!box) return;
        if (box != seen) {
            seen = box;
            ++shownCount;
            owner = GetWindow(box, GW_OWNER);
            ownerEnabled = owner ? IsWindowEnabled(owner) : TRUE;
            texts.clear();
            for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                texts.push_back(apptest::WindowText(child));
            m_actedAt = GetTickCount();
            Act(box);
            return;
        }
        if (GetTickCount() - m_actedAt > 3000) {
            if (auto* dlg = static_cast<CDialog*>(CWnd::FromHandlePermanent(box))) dlg->EndDialog(-2);
        }
    }

    void Act(HWND box)
    {
        if (m_how == Close::Button) {
            SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
            return;
        }
        // A key press goes to the control with the focus, through the modal loop.
        HWND focus = GetFocus();
        if (!focus || (focus != box && !IsChild(box, focus))) focus = box;
        const WPARAM key = m_how == Close::Enter ? VK_RETURN : VK_ESCAPE;
        PostMessageW(focus, WM_KEYDOWN, key, 1);
        PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
    }

    Close m_how;
    UINT_PTR m_timer = 0;
    DWORD m_actedAt = 0;
    static AboutDriver* s_current;
};
AboutDriver* AboutDriver::s_current = nullptr;

TEST(AboutBox, ShowsItsTemplate)
{
    CAboutDlg dlg;
    ASSERT_TRUE(dlg.Create());
    const HWND box = dlg.m_hWnd;
    EXPECT_EQ(apptest::WindowText(box), kAboutCaption);
    const DWORD style = DWORD(GetWindowLongW(box, GWL_STYLE));
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU), DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);

    struct Expected {
        const wchar_t* cls;
        int id;
        RECT dlu;  // left, top, width, height in dialog units
    } const expected[] = {
        {L"Static", -1, {14, 14, 21, 20}},
        {L"Static", -1, {42, 14, 114, 8}},
        {L"Static", -1, {42, 26, 114, 8}},
        {L"Button", IDOK, {113, 41, 50, 14}},
    };
    std::vector<HWND> controls;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        controls.push_back(child);
    ASSERT_EQ(controls.size(), 4u);
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "control " << i);
        EXPECT_EQ(_wcsicmp(apptest::ClassName(controls[i]).c_str(), expected[i].cls), 0);
        EXPECT_EQ(short(GetDlgCtrlID(controls[i])), expected[i].id);
        // Position and size are converted separately, as the dialog manager does.
        RECT want = expected[i].dlu;
        MapDialogRect(box, &want);
        want.right += want.left;
        want.bottom += want.top;
        RECT got;
        GetWindowRect(controls[i], &got);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&got), 2);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        if (i == 0) continue;  // an icon static takes the icon's size
        EXPECT_EQ(got.right, want.right);
        EXPECT_EQ(got.bottom, want.bottom);
    }
    // The application icon, the version line with its full-width comma, a notice, OK.
    EXPECT_EQ(GetWindowLongW(controls[0], GWL_STYLE) & SS_TYPEMASK, SS_ICON);
    EXPECT_NE(SendMessageW(controls[0], STM_GETICON, 0, 0), 0);
    EXPECT_EQ(apptest::WindowText(controls[1]), L"Lumbrack\uff0c1.0 \u7248");
    EXPECT_TRUE(GetWindowLongW(controls[1], GWL_STYLE) & SS_NOPREFIX);
    EXPECT_FALSE(apptest::WindowText(controls[2]).empty());
    EXPECT_EQ(apptest::WindowText(controls[3]), L"\u786e\u5b9a");
    EXPECT_EQ(GetWindowLongW(controls[3], GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    dlg.DestroyWindow();
}

TEST(AboutBox, ClosesWithItsButtonEnterAndEscape)
{
    struct Case {
        AboutDriver::Close how;
        INT_PTR result;
        const char* name;
    } const cases[] = {
        {AboutDriver::Close::Button, IDOK, "button"},
        {AboutDriver::Close::Enter, IDOK, "Enter"},
        {AboutDriver::Close::Escape, IDCANCEL, "Escape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AboutDriver driver(c.how);
        CAboutDlg dlg;
        const INT_PTR result = dlg.DoModal();
        EXPECT_EQ(driver.shownCount, 1);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        EXPECT_FALSE(IsWindow(driver.seen));
        EXPECT_EQ(apptest::FindTopLevel(0, kAboutCaption), nullptr);
    }
}

class MainWindowSysCommand : public testing::Test {
protected:
    void SetUp() override
    {
        m_dlg = std::make_unique<CLumbrackDlg>();
        ASSERT_TRUE(m_dlg->Create(IDD_MAIN));
        m_hwnd = m_dlg->m_hWnd;
    }
    void TearDown() override
    {
        if (m_dlg && IsWindow(m_hwnd)) m_dlg->DestroyWindow();
    }
    // Sends the system command; the driver closes an About box that it opens.
    void Send(UINT command)
    {
        SendMessageW(m_hwnd, WM_SYSCOMMAND, command, 0);
        PumpUntil([] { return false; }, 100);  // a tick or more for the driver
    }
    std::unique_ptr<CLumbrackDlg> m_dlg;
    HWND m_hwnd = nullptr;
};

TEST_F(MainWindowSysCommand, CommandsSixteenToThirtyOneOpenTheAboutBox)
{
    for (UINT command : {0x0010u, 0x0011u, 0x0018u, 0x001Fu}) {
        SCOPED_TRACE(testing::Message() << "command " << command);
        AboutDriver driver(AboutDriver::Close::Escape);
        Send(command);
        EXPECT_EQ(driver.shownCount, 1);
        ASSERT_EQ(driver.texts.size(), 4u);
        EXPECT_EQ(driver.texts[1], L"Lumbrack\uff0c1.0 \u7248");
        EXPECT_EQ(driver.texts[3], L"\u786e\u5b9a");
        EXPECT_FALSE(IsWindow(driver.seen));
        // The main window goes on unchanged.
        EXPECT_TRUE(IsWindow(m_hwnd));
        EXPECT_TRUE(IsWindowVisible(m_hwnd));
        EXPECT_TRUE(IsWindowEnabled(m_hwnd));
        EXPECT_EQ(apptest::WindowText(m_hwnd), L"Lumbrack");
    }
}

TEST_F(MainWindowSysCommand, OtherCommandsDoNotOpenIt)
{
    for (UINT command : {0x0000u, 0x000Fu, 0x0020u, 0x002Fu, 0x0110u, 0x1010u}) {
        SCOPED_TRACE(testing::Message() << "command " << command);
        AboutDriver driver(AboutDriver::Close::Escape);
        Send(command);
        EXPECT_EQ(driver.shownCount, 0);
        EXPECT_TRUE(IsWindowVisible(m_hwnd));
    }
}

TEST_F(MainWindowSysCommand, MinimiseRestoreAndCloseBehaveAsUsual)
{
    AboutDriver driver(AboutDriver::Close::Escape);
    Send(SC_MINIMIZE);
    EXPECT_TRUE(IsIconic(m_hwnd));
    Send(SC_RESTORE);
    EXPECT_FALSE(IsIconic(m_hwnd));
    EXPECT_TRUE(IsWindowVisible(m_hwnd));
    Send(SC_CLOSE);  // WM_CLOSE: the dialog's Cancel
    EXPECT_EQ(m_dlg->GetModalResult(), IDCANCEL);
    EXPECT_EQ(driver.shownCount, 0);
}

}  // namespace
