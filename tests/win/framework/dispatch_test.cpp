// Message maps: dispatch, chaining to the base class's map, reflection.
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "framework/win/afxwin.h"
#include "tests/win/framework/testres.h"
#include "tests/win/framework/testwin.h"

namespace {

// A label that handles its own click notification and colour message.
class CReflectingLabel : public CStatic {
public:
    int clicks = 0;
    // The CTLCOLOR_ number from the last call, which shows both that the handler ran and which
    // message caused it.
    UINT colourKind = 0;
    HBRUSH brush = nullptr;  // what CtlColor returns (null: not handled)
    void OnClicked() { ++clicks; }
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        colourKind = nCtlColor;
        // Sets the colour on the context that came with the message, so the test can read it back
        // from the raw HDC.
        pDC->SetTextColor(RGB(1, 2, 3));
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};

// These notifications are sent to the parent window. The reflect entries let the child handle them
// before the parent's own map is searched.
BEGIN_MESSAGE_MAP(CReflectingLabel, CStatic)
    ON_CONTROL_REFLECT(STN_CLICKED, &CReflectingLabel::OnClicked)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CBaseDlg : public CDialog {
public:
    CBaseDlg() : CDialog(IDD_FW_TEST) {}
    // The handlers add their lines here, those of the derived class too, so a test can compare
    // which ones ran and in what order.
    std::vector<std::string> calls;
    CReflectingLabel m_label;
    // A bare CStatic without reflect entries, the counterpart to m_label: its clicks have to end
    // up at the parent.
    CStatic m_plain;
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_FW_LABEL, m_label);
        DDX_Control(pDX, IDC_FW_PLAIN, m_plain);
    }
    void OnTimer(UINT_PTR id) { calls.push_back("base timer " + std::to_string(id)); }
    void OnButton() { calls.push_back("base button"); }
    void OnLabelClicked() { calls.push_back("base label clicked"); }
    void OnPlainClicked() { calls.push_back("base plain clicked"); }
    // What is written to pResult becomes the return value of WM_NOTIFY, so the sender must see 77.
    void OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult)
    {
        calls.push_back("base notify " + std::to_string(pNMHDR->idFrom));
        *pResult = 77;
    }
    DECLARE_MESSAGE_MAP()
};

// The timer has an entry here and in CDerivedDlg. The button, label and list entries exist only
// here and are reached by chaining from the derived map.
BEGIN_MESSAGE_MAP(CBaseDlg, CDialog)
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_FW_BUTTON, &CBaseDlg::OnButton)
    ON_CONTROL(STN_CLICKED, IDC_FW_LABEL, &CBaseDlg::OnLabelClicked)
    ON_CONTROL(STN_CLICKED, IDC_FW_PLAIN, &CBaseDlg::OnPlainClicked)
    ON_NOTIFY(NM_DBLCLK, IDC_FW_LIST, &CBaseDlg::OnListDblClk)
END_MESSAGE_MAP()

class CDerivedDlg : public CBaseDlg {
public:
    // Not a virtual override: it merely hides the base method. The order in which the message maps
    // are searched decides which of the two runs.
    void OnTimer(UINT_PTR id) { calls.push_back("derived timer " + std::to_string(id)); }
    void OnSysCommand(UINT nID, LPARAM lParam)
    {
        calls.push_back("derived syscommand");
        // The base handler passes the command on to default processing; without this call
        // SC_MINIMIZE would not minimize the window.
        CDialog::OnSysCommand(nID, lParam);
    }
    LRESULT lastMouse = 0;
    void OnMouseMove(UINT flags, CPoint point)
    {
        calls.push_back("move " + std::to_string(flags) + " " + std::to_string(point.x) + "," +
                        std::to_string(point.y));
        CWnd::OnMouseMove(flags, point);
    }
    void OnContextMenu(CWnd* pWnd, CPoint point)
    {
        // -2 marks a null window in the log, which keeps it apart from the control ids.
        calls.push_back("context " + std::to_string(pWnd ? pWnd->GetDlgCtrlID() : -2) + " " +
                        std::to_string(point.x) + "," + std::to_string(point.y));
    }
    // The result is derived from wParam, so a test can tell it from the 0 of default processing:
    // 41 gives 42.
    LRESULT OnOwnMessage(WPARAM wParam, LPARAM lParam)
    {
        calls.push_back("own " + std::to_string(wParam) + " " + std::to_string(lParam));
        return LRESULT(wParam + 1);
    }
    DECLARE_MESSAGE_MAP()
};

// The second argument names the class whose map is searched next. With CDialog there, the entries
// of CBaseDlg would no longer be found.
BEGIN_MESSAGE_MAP(CDerivedDlg, CBaseDlg)
    ON_WM_TIMER()
    ON_WM_SYSCOMMAND()
    ON_WM_MOUSEMOVE()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_APP + 7, &CDerivedDlg::OnOwnMessage)
END_MESSAGE_MAP()

class DispatchTest : public ::testing::Test {
protected:
    // Creating the dialog also binds both labels through DoDataExchange. If the assertion fails,
    // gtest skips the test body.
    void SetUp() override { ASSERT_TRUE(dlg.Create()); }
    HWND Item(int id) { return ::GetDlgItem(dlg.m_hWnd, id); }
    // gtest builds a new fixture for each test, so the call list and the click count start empty.
    CDerivedDlg dlg;
};

TEST_F(DispatchTest, DerivedEntryWinsOverTheBaseEntry)
{
    dlg.SendMessage(WM_TIMER, 5, 0);
    // The search stops at the first match, so the base handler leaves no line of its own.
    EXPECT_EQ(std::vector<std::string>{"derived timer 5"}, dlg.calls);
}

TEST_F(DispatchTest, BaseEntryRunsWhenTheDerivedClassHasNone)
{
    HWND button = Item(IDC_FW_BUTTON);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_BUTTON, BN_CLICKED), LPARAM(button));
    dlg.SendMessage(WM_NOTIFY, IDC_FW_LIST, 0);  // no NMHDR: nothing to match
    EXPECT_EQ(std::vector<std::string>{"base button"}, dlg.calls);
}

TEST_F(DispatchTest, NotifyEntryMatchesCodeAndIdAndReturnsTheResult)
{
    NMHDR hdr = {Item(IDC_FW_LIST), IDC_FW_LIST, UINT(NM_DBLCLK)};
    EXPECT_EQ(77, dlg.SendMessage(WM_NOTIFY, IDC_FW_LIST, LPARAM(&hdr)));
    NMHDR otherCode = {Item(IDC_FW_LIST), IDC_FW_LIST, UINT(NM_CLICK)};
    dlg.SendMessage(WM_NOTIFY, IDC_FW_LIST, LPARAM(&otherCode));
    NMHDR otherId = {Item(IDC_FW_LIST), IDC_FW_BUTTON, UINT(NM_DBLCLK)};
    dlg.SendMessage(WM_NOTIFY, IDC_FW_BUTTON, LPARAM(&otherId));
    // Only the first message matches in both code and id. NM_CLICK from the list fails on the
    // code, NM_DBLCLK with the button's id fails on the id.
    EXPECT_EQ(std::vector<std::string>{"base notify 1001"}, dlg.calls);
}

TEST_F(DispatchTest, MouseMoveCracksFlagsAndSignedPoint)
{
    // MAKELPARAM packs -3 into 16 bits as 0xFFFD. Reading that word as unsigned would give 65533,
    // so the coordinates must be unpacked as signed values.
    dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-3, 40));
    EXPECT_EQ(std::vector<std::string>{"move 1 -3,40"}, dlg.calls);
}

TEST_F(DispatchTest, ContextMenuCracksTheWindowAndTheKeyboardsPosition)
{
    dlg.SendMessage(WM_CONTEXTMENU, WPARAM(Item(IDC_FW_LIST)), MAKELPARAM(-5, 300));
    // Both words of -1 unpack to -1, the position that stands for the keyboard. The dialog is a
    // top-level window without a control id, which is logged as 0.
    dlg.SendMessage(WM_CONTEXTMENU, WPARAM(dlg.m_hWnd), LPARAM(-1));  // from the keyboard
    EXPECT_EQ((std::vector<std::string>{"context 1001 -5,300", "context 0 -1,-1"}), dlg.calls);
}

TEST_F(DispatchTest, OwnMessagesReachTheirHandlerWithBothParametersAndItsResult)
{
    EXPECT_EQ(42, dlg.SendMessage(WM_APP + 7, 41, -3));
    EXPECT_EQ(0, dlg.SendMessage(WM_APP + 8, 41, -3));  // no entry: default processing
    // PostMessage returns before the handler runs, so the queue must be pumped before the log is
    // compared.
    dlg.PostMessage(WM_APP + 7, 1, 2);
    PumpMessages();
    EXPECT_EQ((std::vector<std::string>{"own 41 -3", "own 1 2"}), dlg.calls);
}

TEST_F(DispatchTest, UnhandledMessagesGetDefaultProcessing)
{
    wchar_t text[64] = {};
    // WM_GETTEXT returns the number of characters without the terminator: 9 + 1 + 4 = 14.
    EXPECT_EQ(14, dlg.SendMessage(WM_GETTEXT, 64, LPARAM(text)));
    EXPECT_STREQ(L"Framework test", text);
    // A derived handler that calls the base handler reaches the default too:
    // SC_MINIMIZE through OnSysCommand minimizes the window.
    dlg.ShowWindow(SW_SHOW);
    dlg.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(dlg.IsIconic());
    EXPECT_EQ(std::vector<std::string>{"derived syscommand"}, dlg.calls);
}

TEST_F(DispatchTest, CommandNotificationIsReflectedToTheChildFirst)
{
    // Built as a control would send it: id in the low word, code in the high word, and the child's
    // handle in lParam, which identifies the window to reflect to.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_LABEL, STN_CLICKED), LPARAM(Item(IDC_FW_LABEL)));
    EXPECT_EQ(1, dlg.m_label.clicks);
    EXPECT_TRUE(dlg.calls.empty()) << "the parent's entry must not run when the child handled it";

    // A child without a reflect entry: the parent handles it.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_PLAIN, STN_CLICKED), LPARAM(Item(IDC_FW_PLAIN)));
    EXPECT_EQ(std::vector<std::string>{"base plain clicked"}, dlg.calls);
    EXPECT_EQ(1, dlg.m_label.clicks);
}

// Here the static control itself turns the two mouse messages into STN_CLICKED, so the whole way
// from click to handler is covered.
TEST_F(DispatchTest, RealClickReachesTheReflectedHandler)
{
    HWND label = Item(IDC_FW_LABEL);
    ::SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    PumpMessages();
    EXPECT_EQ(1, dlg.m_label.clicks);
}

TEST_F(DispatchTest, StaticColourIsReflectedWithItsKind)
{
    HWND label = Item(IDC_FW_LABEL);
    // A real context is needed, because the handler sets a text colour on it that is read back
    // below.
    HDC dc = ::GetDC(label);
    HBRUSH brush = ::CreateSolidBrush(RGB(10, 20, 30));
    dlg.m_label.brush = brush;
    ::SetTextColor(dc, RGB(0, 0, 0));
    EXPECT_EQ(LRESULT(brush), dlg.SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(label)));
    EXPECT_EQ(UINT(CTLCOLOR_STATIC), dlg.m_label.colourKind);
    // The colour was set to black before the message, so this value can come only from the
    // reflected handler.
    EXPECT_EQ(RGB(1, 2, 3), ::GetTextColor(dc));

    // A null brush means "not handled": the parent goes on as usual (the dialog
    // manager's answer, which is not the child's null).
    dlg.m_label.brush = nullptr;
    // Cleared, so the check below shows that the label was asked again although its answer is
    // null.
    dlg.m_label.colourKind = 0;
    // The plain label has no reflect entry, so its answer serves as the usual one for comparison.
    LRESULT usual = dlg.SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(Item(IDC_FW_PLAIN)));
    LRESULT fromLabel = dlg.SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(label));
    EXPECT_EQ(UINT(CTLCOLOR_STATIC), dlg.m_label.colourKind);
    EXPECT_EQ(usual, fromLabel);

    // Other kinds arrive with their own number.
    dlg.SendMessage(WM_CTLCOLORBTN, WPARAM(dc), LPARAM(label));
    // The message decides the kind: the same label now reports CTLCOLOR_BTN.
    EXPECT_EQ(UINT(CTLCOLOR_BTN), dlg.m_label.colourKind);
    ::ReleaseDC(label, dc);
    ::DeleteObject(brush);
}

TEST_F(DispatchTest, FromHandleGivesTheBoundObjectOrAStableWrapper)
{
    EXPECT_EQ(&dlg, CWnd::FromHandlePermanent(dlg.m_hWnd));
    EXPECT_EQ(&dlg.m_label, CWnd::FromHandle(Item(IDC_FW_LABEL)));
    HWND other = Item(IDC_FW_OTHER);
    // Only bound objects are found here, and no control variable is attached to this window.
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(other));
    CWnd* wrapper = CWnd::FromHandle(other);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(other, wrapper->m_hWnd);
    // A second lookup must give the same wrapper, so pointers to it can be compared.
    EXPECT_EQ(wrapper, dlg.GetDlgItem(IDC_FW_OTHER));
    EXPECT_EQ(IDC_FW_OTHER, wrapper->GetDlgCtrlID());
    EXPECT_EQ(&dlg, wrapper->GetParent());
    EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));
}

TEST_F(DispatchTest, NcDestroyUnbindsTheObject)
{
    // Both handles are read first, because destroying the dialog clears m_hWnd and makes the item
    // lookup impossible.
    HWND hWnd = dlg.m_hWnd;
    HWND label = Item(IDC_FW_LABEL);
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    // The child window is destroyed with the dialog, so its object must be unbound as well.
    EXPECT_EQ(nullptr, dlg.m_label.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
    EXPECT_FALSE(::IsWindow(label));
}

TEST(Binding, OneObjectPerLiveWindowAndTheObjectsEndDropsIt)
{
    CWnd none;
    EXPECT_FALSE(none.Attach(reinterpret_cast<HWND>(uintptr_t(0x7ff0))));  // no such window
    HWND hWnd = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hWnd);
    {
        CWnd attached;
        ASSERT_TRUE(attached.Attach(hWnd));
        EXPECT_EQ(&attached, CWnd::FromHandlePermanent(hWnd));
        CWnd second;
        // A window that is already bound refuses a second object; otherwise FromHandlePermanent
        // would have two candidates for one handle.
        EXPECT_FALSE(second.Attach(hWnd));
        // Attached without subclassing, the object does not see its window go.
        ::DestroyWindow(hWnd);
    }
    // The object's destructor must have dropped the entry, although the window went first. A
    // leftover entry would point to a dead object.
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

}  // namespace
