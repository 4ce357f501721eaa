// CDialog: modal loop and its endings, PreTranslateMessage, data exchange.
#include <gtest/gtest.h>
#include <vector>
#include "framework/win/afxwin.h"
#include "tests/win/framework/testres.h"
#include "tests/win/framework/testwin.h"

namespace {

// Checks how dialogs run, end and attach their controls. CTestDlg and its CProbeLabel write to one
// log, so the order of data exchange, attaching and message filtering can be compared as a list of
// strings. Where a modal test sets an Action, OnInitDialog calls it to post messages, which wait
// in the queue until the modal loop handles them and ends. The modeless tests call Create and look
// at the state directly. kProbe is the private message that the filters recognise.
constexpr UINT kProbe = WM_APP + 7;

// Records the order of attach steps and what PreTranslateMessage sees.
class CProbeLabel : public CStatic {
public:
    // Borrowed from the dialog that holds the label; null turns logging off.
    std::vector<std::string>* log = nullptr;
    bool eat = false;
    int preSubclassCalls = 0;
    bool boundAtPreSubclass = false;
    // Starts as true, so the test's check for false can pass only if PreSubclassWindow has really
    // run.
    bool ourProcAtPreSubclass = true;
    int probesDispatched = 0;

    void PreSubclassWindow() override
    {
        ++preSubclassCalls;
        boundAtPreSubclass = CWnd::FromHandlePermanent(m_hWnd) == this;
        ourProcAtPreSubclass =
            ::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CWnd::WndProc);
        if (log) log->push_back("label PreSubclassWindow");
        CStatic::PreSubclassWindow();
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == kProbe && log) log->push_back("label PreTranslateMessage");
        // TRUE tells the caller that the message is dealt with and must not be dispatched. That
        // happens only for the probe, and only with eat set.
        return pMsg->message == kProbe && eat;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Counts real delivery to the window, which comes after the PreTranslateMessage chain.
        if (message == kProbe) ++probesDispatched;
        return CStatic::WindowProc(message, wParam, lParam);
    }
};

// What the dialog does once it is up: posts the messages of a user's action.
using Action = void (*)(HWND dlg);

class CTestDlg : public CDialog {
public:
    explicit CTestDlg(UINT id = IDD_FW_TEST) : CDialog(id) { m_label.log = &log; }
    // Declared before m_label, which points to it. Members are destroyed in reverse order, so the
    // label goes first.
    std::vector<std::string> log;
    CProbeLabel m_label;
    Action action = nullptr;
    int exchanges = 0;

    void DoDataExchange(CDataExchange* pDX) override
    {
        ++exchanges;
        log.push_back(pDX->m_bSaveAndValidate ? "exchange save" : "exchange load");
        DDX_Control(pDX, IDC_FW_LABEL, m_label);
    }
    BOOL OnInitDialog() override
    {
        // The base call runs the loading exchange, so the label is attached before the action uses
        // the window.
        CDialog::OnInitDialog();
        log.push_back("OnInitDialog");
        if (action) action(m_hWnd);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == kProbe) log.push_back("dialog PreTranslateMessage");
        return FALSE;
    }
};

TEST(DialogModal, EndsAsTheDialogManagerDoes)
{
    struct Case {
        const char* name;
        Action action;
        INT_PTR expected;
    };
    // The rows start at different levels: OK arrives as a finished WM_COMMAND, Cancel as a click
    // on the button, and the keys as plain WM_KEYDOWN messages that the modal loop must turn into
    // commands.
    const Case cases[] = {
        {"OK button",
         [](HWND d) {
             ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(::GetDlgItem(d, IDOK)));
         },
         IDOK},
        {"Cancel button", [](HWND d) { ::PostMessageW(::GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0); },
         IDCANCEL},
        {"Enter key", [](HWND d) { ::PostMessageW(d, WM_KEYDOWN, VK_RETURN, 0); }, IDOK},
        {"Escape key", [](HWND d) { ::PostMessageW(d, WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
        {"close box", [](HWND d) { ::PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        CTestDlg dlg;
        dlg.action = c.action;
        EXPECT_EQ(c.expected, dlg.DoModal()) << c.name;
        EXPECT_EQ(nullptr, dlg.m_hWnd) << c.name << ": the window is destroyed after the run";
        // The window is gone by now, but the log belongs to the object and can still be searched.
        bool saved = false;
        for (const std::string& entry : dlg.log) saved = saved || entry == "exchange save";
        EXPECT_EQ(c.expected == IDOK, saved) << c.name << ": OnOK exchanges data, OnCancel does not";
    }
}

TEST(DialogModal, MissingTemplateGivesMinusOne)
{
    CTestDlg dlg(IDD_FW_MISSING);
    // -1 differs from IDOK and IDCANCEL, so a caller can tell a failed start from a cancelled
    // dialog.
    EXPECT_EQ(-1, dlg.DoModal());
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    EXPECT_FALSE(dlg.Create());
}

TEST(DialogModal, PreTranslateMessageSeesMessagesOfChildAndDialogFirst)
{
    CTestDlg dlg;
    // Posted messages keep their order, so the probe passes the filters before the command ends
    // the loop.
    dlg.action = [](HWND d) {
        ::PostMessageW(::GetDlgItem(d, IDC_FW_LABEL), kProbe, 0, 0);
        ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    std::vector<std::string> probes;
    for (const std::string& entry : dlg.log)
        if (entry.find("PreTranslate") != std::string::npos) probes.push_back(entry);
    EXPECT_EQ((std::vector<std::string>{"label PreTranslateMessage", "dialog PreTranslateMessage"}), probes);
    // Neither filter ate the probe, so it reaches the label's window procedure, and only once.
    EXPECT_EQ(1, dlg.m_label.probesDispatched);
}

TEST(DialogModal, EatenMessageIsNotDispatched)
{
    CTestDlg dlg;
    dlg.m_label.eat = true;
    dlg.action = [](HWND d) {
        ::PostMessageW(::GetDlgItem(d, IDC_FW_LABEL), kProbe, 0, 0);
        ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(0, dlg.m_label.probesDispatched);
    for (const std::string& entry : dlg.log)
        EXPECT_NE("dialog PreTranslateMessage", entry) << "the chain stops at the window that ate it";
}

TEST(DialogModal, OwnerIsDisabledDuringTheRunAndEnabledAfter)
{
    CTestDlg owner;
    ASSERT_TRUE(owner.Create());
    // Static, because the methods of a local class cannot use the automatic variables of the
    // enclosing function.
    static HWND s_owner;
    static BOOL s_enabledDuringRun;
    s_owner = owner.m_hWnd;
    // Starts as TRUE, so the FALSE expected below can come only from the check made during the
    // run.
    s_enabledDuringRun = TRUE;
    class CChild : public CDialog {
    public:
        explicit CChild(CWnd* parent) : CDialog(IDD_FW_TEST, parent) {}
        // Both messages stay queued until the modal loop runs. The first triggers the check of the
        // owner, the second then ends the dialog.
        BOOL OnInitDialog() override
        {
            ::PostMessageW(m_hWnd, WM_APP + 1, 0, 0);
            ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return CDialog::OnInitDialog();
        }
        BOOL PreTranslateMessage(MSG* pMsg) override
        {
            if (pMsg->message == WM_APP + 1) s_enabledDuringRun = ::IsWindowEnabled(s_owner);
            return FALSE;
        }
    } modal(&owner);
    EXPECT_EQ(IDOK, modal.DoModal());
    EXPECT_FALSE(s_enabledDuringRun);
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
}

TEST(DialogModeless, DataExchangeAttachesOnceAfterPreSubclassWindow)
{
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    HWND label = ::GetDlgItem(dlg.m_hWnd, IDC_FW_LABEL);
    EXPECT_EQ(label, dlg.m_label.m_hWnd);
    EXPECT_EQ(1, dlg.m_label.preSubclassCalls);
    EXPECT_TRUE(dlg.m_label.boundAtPreSubclass) << "attached before PreSubclassWindow";
    EXPECT_FALSE(dlg.m_label.ourProcAtPreSubclass) << "the window procedure is replaced after it";
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&CWnd::WndProc), ::GetWindowLongPtrW(label, GWLP_WNDPROC));
    EXPECT_EQ((std::vector<std::string>{"exchange load", "label PreSubclassWindow", "OnInitDialog"}),
              dlg.log);

    // Later exchanges change nothing.
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(1, dlg.m_label.preSubclassCalls);
    // One load during Create and the two UpdateData calls make three exchanges, while the label
    // stays attached from the first.
    EXPECT_EQ(3, dlg.exchanges);
}

TEST(DialogModeless, EndDialogRecordsTheResultAndHides)
{
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dlg.IsWindowVisible());
    // -1 is the result as long as nothing has ended the dialog.
    EXPECT_EQ(-1, dlg.GetModalResult());
    // There is no modal loop to leave, so OK only records its result and hides the window, which
    // stays alive.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(IDOK, dlg.GetModalResult());
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_NE(nullptr, dlg.m_hWnd);
    // A later EndDialog replaces the recorded result.
    dlg.EndDialog(42);
    EXPECT_EQ(42, dlg.GetModalResult());
}

TEST(DialogModeless, MapDialogRectConvertsDialogUnits)
{
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    // The check relies on the template being 240 by 140 dialog units, so the template and this
    // line must change together. The size in pixels depends on the dialog's font.
    CRect units(0, 0, 240, 140);
    ASSERT_TRUE(dlg.MapDialogRect(units));
    CRect client;
    dlg.GetClientRect(client);
    EXPECT_EQ(client.Width(), units.Width());
    EXPECT_EQ(client.Height(), units.Height());
}

TEST(DialogModeless, ObjectDestroysItsLiveWindow)
{
    // Copied out of the block, because the objects that hold the handles are gone after it.
    HWND hWnd = nullptr;
    HWND label = nullptr;
    {
        CTestDlg dlg;
        ASSERT_TRUE(dlg.Create());
        hWnd = dlg.m_hWnd;
        label = dlg.m_label.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(hWnd));
    // The label is a child window and is destroyed with its parent.
    EXPECT_FALSE(::IsWindow(label));
}

}  // namespace
