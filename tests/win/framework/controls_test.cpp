// Control wrappers, GDI objects and geometry.
#include <gtest/gtest.h>
#include "framework/win/afxwin.h"
#include "tests/win/framework/testres.h"
#include "tests/win/framework/testwin.h"

namespace {

// Exercises the wrappers for lists, tooltips, fonts, pens and device contexts on real windows,
// then the geometry types and plain window calls. Tests that need a window build a dialog from the
// IDD_FW_TEST template and take their controls from it. CListDlg binds its list in DoDataExchange,
// so m_list is usable once Create has returned, while CTimerDlg receives its ticks through a
// message map. Many checks go past the wrapper to the raw API, so a wrapper that merely remembered
// a value would not pass them.
class CListDlg : public CDialog {
public:
    CListDlg() : CDialog(IDD_FW_TEST) {}
    CListCtrl m_list;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_FW_LIST, m_list); }
};

TEST(ListCtrl, ColumnsItemsTextsAndSelection)
{
    CListDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CListCtrl& list = dlg.m_list;
    // SetExtendedStyle returns the style that was set before the call, so the old value is read
    // first.
    DWORD before = list.GetExtendedStyle();
    EXPECT_EQ(before, list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    EXPECT_EQ(DWORD(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), list.GetExtendedStyle());

    EXPECT_EQ(0, list.InsertColumn(0, L"序号", LVCFMT_LEFT, 40));
    EXPECT_EQ(1, list.InsertColumn(1, L"名称", LVCFMT_LEFT, 120));
    // The header control holds one item per column, which gives a count that does not come from
    // the wrapper.
    HWND header = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
    EXPECT_EQ(2, int(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)));
    EXPECT_EQ(120, int(list.SendMessage(LVM_GETCOLUMNWIDTH, 1)));

    EXPECT_EQ(0, list.GetItemCount());
    EXPECT_EQ(0, list.InsertItem(0, L"0"));
    EXPECT_EQ(1, list.InsertItem(1, L"1"));
    EXPECT_TRUE(list.SetItemText(0, 1, L"hero.png"));
    CString longName(L'x', 700);  // longer than the first read buffer
    EXPECT_TRUE(list.SetItemText(1, 1, longName));
    EXPECT_EQ(2, list.GetItemCount());
    EXPECT_EQ(CString(L"0"), list.GetItemText(0, 0));
    EXPECT_EQ(CString(L"hero.png"), list.GetItemText(0, 1));
    // All 700 characters must come back, so GetItemText has to go on with a larger buffer when the
    // first is too small.
    EXPECT_EQ(longName, list.GetItemText(1, 1));
    // Row 5 does not exist; the answer is an empty string.
    EXPECT_EQ(CString(), list.GetItemText(5, 0));

    // As an argument, -1 starts the search before the first item; as a result, it means no match.
    EXPECT_EQ(-1, list.GetNextItem(-1, LVNI_SELECTED));
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(1, list.GetNextItem(-1, LVNI_SELECTED));
    // The search begins after item 1, so the selected item is not found a second time.
    EXPECT_EQ(-1, list.GetNextItem(1, LVNI_SELECTED));

    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(0, list.GetItemCount());
}

TEST(ToolTipCtrl, CreateAddUpdateAndRelay)
{
    CDialog dlg(IDD_FW_TEST);
    ASSERT_TRUE(dlg.Create());
    CWnd* label = dlg.GetDlgItem(IDC_FW_LABEL);
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&dlg));
    wchar_t cls[64] = {};
    ::GetClassNameW(tip.m_hWnd, cls, 64);
    EXPECT_STREQ(TOOLTIPS_CLASSW, cls);
    // The tooltip is a popup, so the dialog is its owner and not its parent.
    EXPECT_EQ(dlg.m_hWnd, ::GetWindow(tip.m_hWnd, GW_OWNER));
    EXPECT_TRUE(tip.GetStyle() & WS_POPUP);

    // The tool is a 30 by 10 area of the label with the id 1. Later calls find it again by the
    // same window and id.
    CRect rect(0, 0, 30, 10);
    EXPECT_TRUE(tip.AddTool(label, L"first text", rect, 1));
    EXPECT_EQ(1, int(tip.SendMessage(TTM_GETTOOLCOUNT)));
    EXPECT_EQ(CString(L"first text"), tip.GetText(label, 1));
    tip.UpdateTipText(L"second text", label, 1);
    EXPECT_EQ(CString(L"second text"), tip.GetText(label, 1));

    // A hand-made mouse move at (3, 3), which lies inside the tool's area.
    MSG msg = {label->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3), DWORD(::GetMessageTime()), {0, 0}};
    tip.RelayEvent(&msg);  // must not disturb anything
    tip.RelayEvent(nullptr);
    EXPECT_EQ(CString(L"second text"), tip.GetText(label, 1));

    // DestroyWindow clears m_hWnd, so the handle is kept to ask the system about it afterwards.
    HWND hTip = tip.m_hWnd;
    EXPECT_TRUE(tip.DestroyWindow());
    EXPECT_EQ(nullptr, tip.m_hWnd);
    EXPECT_FALSE(::IsWindow(hTip));
}

TEST(Font, CreatesFromLogFontAndDeletesItsHandle)
{
    LOGFONTW lf = {};
    // A negative height means character height instead of cell height. GetLogFont must give the
    // sign back unchanged.
    lf.lfHeight = -13;
    lf.lfUnderline = 1;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    // Declared outside the block so that it outlives the CFont and can be checked after the
    // destructor.
    HFONT handle = nullptr;
    {
        CFont font;
        EXPECT_EQ(nullptr, HFONT(font));
        LOGFONTW none = {};
        // Without a font handle there is nothing to copy, and the result is 0 bytes.
        EXPECT_EQ(0, font.GetLogFont(&none));
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        handle = font;
        LOGFONTW back = {};
        EXPECT_EQ(int(sizeof(LOGFONTW)), font.GetLogFont(&back));
        EXPECT_EQ(-13, back.lfHeight);
        EXPECT_EQ(1, back.lfUnderline);
        EXPECT_STREQ(L"Tahoma", back.lfFaceName);
        EXPECT_EQ(DWORD(OBJ_FONT), ::GetObjectType(handle));
    }
    EXPECT_EQ(0u, ::GetObjectType(handle)) << "the destructor deletes the font";
}

TEST(Font, SetFontAndGetFontOnAWindow)
{
    CDialog dlg(IDD_FW_TEST);
    ASSERT_TRUE(dlg.Create());
    CWnd* label = dlg.GetDlgItem(IDC_FW_LABEL);
    LOGFONTW lf = {};
    lf.lfHeight = -20;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    // The label must start with another font, or the check after SetFont would prove nothing.
    EXPECT_NE(HFONT(font), label->GetFont());
    label->SetFont(&font);
    EXPECT_EQ(HFONT(font), label->GetFont());
}

TEST(DeviceContexts, ScopedSelectionIsRestoredAndContextsReleased)
{
    CDialog dlg(IDD_FW_TEST);
    ASSERT_TRUE(dlg.Create());
    LOGFONTW lf = {};
    lf.lfHeight = -30;
    CFont big;
    ASSERT_TRUE(big.CreateFontIndirect(&lf));
    CClientDC dc(&dlg);
    ASSERT_NE(nullptr, dc.GetSafeHdc());
    // Kept to show that the end of the block selects the earlier font again.
    HGDIOBJ original = ::GetCurrentObject(dc, OBJ_FONT);
    CSize small = dc.GetTextExtent(L"Lumbrack");
    {
        CSelectObject select(dc, big.m_hObject);
        EXPECT_EQ(HGDIOBJ(big.m_hObject), ::GetCurrentObject(dc, OBJ_FONT));
        CSize large = dc.GetTextExtent(L"Lumbrack");
        EXPECT_GT(large.cy, small.cy);
        EXPECT_GT(large.cx, small.cx);
    }
    EXPECT_EQ(original, ::GetCurrentObject(dc, OBJ_FONT));
    EXPECT_EQ(0, dc.GetTextExtent(L"").cx);

    // A pen selected and drawn, then restored; a filled rectangle reads back.
    CPen pen(PS_SOLID, 2, RGB(255, 0, 0));
    EXPECT_EQ(DWORD(OBJ_PEN), ::GetObjectType(pen));
    HGDIOBJ penBefore = ::GetCurrentObject(dc, OBJ_PEN);
    {
        // The selection ends before the pen does, since a GDI object should not be deleted while a
        // context still has it selected.
        CSelectObject select(dc, pen);
        EXPECT_TRUE(dc.MoveTo(5, 5));
        EXPECT_TRUE(dc.LineTo(50, 5));
    }
    EXPECT_EQ(penBefore, ::GetCurrentObject(dc, OBJ_PEN));
}

TEST(DeviceContexts, PaintDcValidatesTheUpdateRegion)
{
    CDialog dlg(IDD_FW_TEST);
    ASSERT_TRUE(dlg.Create());
    // A hidden window gathers no update region, so the dialog is shown first. Pumping lets its
    // first paint finish before the test invalidates it again.
    dlg.ShowWindow(SW_SHOW);
    PumpMessages();
    dlg.Invalidate(FALSE);
    EXPECT_TRUE(::GetUpdateRect(dlg.m_hWnd, nullptr, FALSE));
    {
        CPaintDC dc(&dlg);
        EXPECT_NE(nullptr, dc.GetSafeHdc());
        EXPECT_EQ(dlg.m_hWnd, ::WindowFromDC(dc));
        dc.FillSolidRect(CRect(0, 0, 4, 4), RGB(1, 2, 3));
    }
    // If the region were still invalid, Windows would go on producing WM_PAINT.
    EXPECT_FALSE(::GetUpdateRect(dlg.m_hWnd, nullptr, FALSE));
}

TEST(Geometry, RectEdgesAndSizes)
{
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(20, r.Width());
    EXPECT_EQ(40, r.Height());
    struct Case {
        int x, y;
        BOOL inside;
    };
    // The left and top edges belong to the rectangle, the right and bottom edges do not: for (10,
    // 20, 30, 60) the last point inside is (29, 59).
    const Case cases[] = {
        {10, 20, TRUE}, {29, 59, TRUE}, {30, 20, FALSE}, {10, 60, FALSE}, {9, 30, FALSE}, {15, 19, FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(c.inside, r.PtInRect(CPoint(c.x, c.y))) << c.x << "," << c.y;
    CPoint p;
    EXPECT_EQ(0, p.x);
    CSize s(3, 4);
    EXPECT_EQ(4, s.cy);
}

// Counts timer messages and keeps the last id. The message map entry is what brings WM_TIMER to
// OnTimer.
class CTimerDlg : public CDialog {
public:
    CTimerDlg() : CDialog(IDD_FW_TEST) {}
    int ticks = 0;
    UINT_PTR lastId = 0;
    void OnTimer(UINT_PTR id)
    {
        ++ticks;
        lastId = id;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTimerDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(Window, StylesTextsTimersAndPositions)
{
    CTimerDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CWnd* label = dlg.GetDlgItem(IDC_FW_PLAIN);
    label->SetWindowText(L"新的文字");
    CString text;
    label->GetWindowText(text);
    EXPECT_EQ(CString(L"新的文字"), text);
    EXPECT_EQ(4, label->GetWindowTextLength());

    EXPECT_FALSE(label->GetStyle() & SS_CENTER);
    EXPECT_TRUE(label->ModifyStyle(0, SS_CENTER));
    EXPECT_TRUE(label->GetStyle() & SS_CENTER);
    EXPECT_FALSE(label->ModifyStyle(0, SS_CENTER)) << "nothing changed";

    // The position is in the dialog's client coordinates, but GetWindowRect answers in screen
    // coordinates, so the rectangle is converted back: left 7, top 9, right 7 + 50 = 57.
    EXPECT_TRUE(label->SetWindowPos(nullptr, 7, 9, 50, 12, SWP_NOZORDER));
    CRect rect;
    label->GetWindowRect(rect);
    dlg.ScreenToClient(rect);
    EXPECT_EQ(CRect(7, 9, 57, 21).left, rect.left);
    EXPECT_EQ(9, rect.top);
    EXPECT_EQ(50, rect.Width());
    EXPECT_EQ(12, rect.Height());
    // The same offset by another route: the label's client origin goes to the screen and back into
    // the dialog. It equals 7 only while the label has no border.
    CPoint origin(0, 0);
    label->ClientToScreen(&origin);
    dlg.ScreenToClient(&origin);
    EXPECT_EQ(7, origin.x);

    EXPECT_EQ(UINT_PTR(55), dlg.SetTimer(55, 10));
    // 80 ms for a 10 ms timer leaves room for coarse timer steps, so one tick is enough.
    PumpFor(80);
    EXPECT_GE(dlg.ticks, 1);
    EXPECT_EQ(UINT_PTR(55), dlg.lastId);
    EXPECT_TRUE(dlg.KillTimer(55));
    // KillTimer leaves WM_TIMER messages that are already queued, so they are dispatched before
    // the count is taken.
    PumpMessages();
    int ticks = dlg.ticks;
    PumpFor(60);
    EXPECT_EQ(ticks, dlg.ticks) << "no tick after KillTimer";

    // EnableWindow returns whether the window was disabled before the call, so FALSE means it was
    // enabled.
    EXPECT_TRUE(dlg.EnableWindow(FALSE) == FALSE);
    EXPECT_FALSE(::IsWindowEnabled(dlg.m_hWnd));
    dlg.EnableWindow(TRUE);
    HICON icon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512) /*IDI_APPLICATION*/);
    dlg.SetIcon(icon, TRUE);
    EXPECT_EQ(icon, reinterpret_cast<HICON>(dlg.SendMessage(WM_GETICON, ICON_BIG)));
}

}  // namespace
