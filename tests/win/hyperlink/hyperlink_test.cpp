// The hyperlink label: attach, texts, colours, fonts and underline modes, hover timer.
#include <gtest/gtest.h>
#include <cstring>
#include "tests/win/hyperlink/testlink.h"

namespace {

// COLORREF holds the bytes as 0x00BBGGRR, so RGB(0, 0, 238) is 0x00EE0000. The three values must
// match the defaults a new label starts with: ValuesBeforeAttach checks that, and the later colour
// tests rely on it.
constexpr COLORREF kNormal = RGB(0, 0, 238);
constexpr COLORREF kVisited = RGB(85, 26, 139);
constexpr COLORREF kHover = RGB(255, 0, 0);

// The text colour the label asks for through the reflected colour message, and
// whether it answered with the hollow brush and a transparent background.
struct Colour {
    COLORREF text;
    bool nullBrush;
    int bkMode;
};
// Sends the message to the dialog, as a static control does when it is painted, so the answer also
// proves that the dialog passes it back to the label. The DC starts with a text colour and mode no
// test expects, so a handler that sets nothing is noticed.
Colour AskColour(CLinkDlg& dlg)
{
    HDC dc = ::GetDC(dlg.m_link.m_hWnd);
    ::SetTextColor(dc, RGB(9, 9, 9));
    ::SetBkMode(dc, OPAQUE);
    LRESULT brush = dlg.SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(dlg.m_link.m_hWnd));
    // The colour and mode are read before ReleaseDC, because they are state of this DC and not of
    // the window.
    Colour c{::GetTextColor(dc), brush == LRESULT(::GetStockObject(NULL_BRUSH)), ::GetBkMode(dc)};
    ::ReleaseDC(dlg.m_link.m_hWnd, dc);
    return c;
}

LOGFONTW LogFontOf(HFONT font)
{
    // Zeroed first, because callers compare whole structures with memcmp and bytes that GetObjectW
    // leaves alone must be equal on both sides.
    LOGFONTW lf = {};
    ::GetObjectW(font, sizeof(lf), &lf);
    return lf;
}

void DropTimerMessages(CTestLink& link)
{
    MSG msg;
    // The filter takes WM_TIMER of this window whatever its timer id. The timer itself keeps
    // running, so a new tick can come due after the loop ends.
    while (::PeekMessageW(&msg, link.m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE)) {}
}

// Delivers one WM_TIMER tick of the hover timer with the pointer at `screen`.
void TickWithPointerAt(CTestLink& link, POINT screen)
{
    // The tick is judged by the pointer position of the message retrieved with it.
    ::SetCursorPos(screen.x, screen.y);
    // A tick that was already waiting could be retrieved in place of the one posted below, so it
    // is removed after the pointer has moved.
    DropTimerMessages(link);
    ::PostMessageW(link.m_hWnd, WM_TIMER, link.TimerId(), 0);
    MSG msg;
    // Posting and peeking is needed because retrieving a message updates the thread's message
    // position; SendMessage would call the window procedure without doing that.
    if (::PeekMessageW(&msg, link.m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE)) ::DispatchMessageW(&msg);
}

// Waits first so that a running timer has time to come due; waitMs must therefore be longer than
// its interval. The tick is only looked at, not removed, so a caller that needs an empty queue
// afterwards must call DropTimerMessages.
bool TimerPending(CTestLink& link, DWORD waitMs)
{
    ::Sleep(waitMs);
    MSG msg;
    return ::PeekMessageW(&msg, link.m_hWnd, WM_TIMER, WM_TIMER, PM_NOREMOVE) && msg.wParam == link.TimerId();
}

TEST(HyperLinkConstruction, ValuesBeforeAttach)
{
    CTestLink link;
    EXPECT_EQ(kNormal, link.GetNormalTextColour());
    EXPECT_EQ(kVisited, link.GetVisitedTextColour());
    EXPECT_EQ(kHover, link.GetHoverTextColour());
    EXPECT_FALSE(link.IsVisited());
    EXPECT_EQ(-1, link.GetUnderlineMode());
    EXPECT_TRUE(link.GetFitToText());
    EXPECT_EQ(CString(), link.GetTarget());
    // No cursor is loaded by construction; the load happens on attach or on
    // SetLinkCursor(nullptr), as the cursor tests show.
    EXPECT_EQ(nullptr, link.GetLinkCursor());
    EXPECT_EQ(100u, link.TimerId());
    EXPECT_FALSE(link.Hovering());
    // Setters only store their values while there is no window.
    link.SetTarget(L"http://before.example/");
    link.SetVisited(TRUE);
    link.SetUnderlineMode(1);
    link.SetFitToText(FALSE);
    link.SetTextColours(1, 2, 3);
    EXPECT_EQ(CString(L"http://before.example/"), link.GetTarget());
    EXPECT_TRUE(link.IsVisited());
    EXPECT_EQ(1, link.GetUnderlineMode());
    EXPECT_FALSE(link.GetFitToText());
    EXPECT_EQ(COLORREF(3), link.GetHoverTextColour());
    EXPECT_EQ(nullptr, link.m_hWnd);
}

TEST(HyperLinkAttach, NotifyStyleTargetFromTextAndTooltip)
{
    CLinkDlg dlg;
    HWND label = nullptr;
    // The dialog calls this from its data exchange just before DDX_Control, when the label window
    // exists but m_link has no handle yet. It is the one point where the label can be seen
    // unchanged by the attach.
    dlg.beforeAttach = [&](CTestLink& link) {
        label = ::GetDlgItem(dlg.m_hWnd, IDC_HL_LEFT);
        // A static control sends STN_CLICKED to its parent only with SS_NOTIFY. The style is
        // missing here and present after Create, so it must come from the attach.
        EXPECT_FALSE(::GetWindowLongW(label, GWL_STYLE) & SS_NOTIFY);
        (void)link;
    };
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(label, dlg.m_link.m_hWnd);
    EXPECT_TRUE(dlg.m_link.GetStyle() & SS_NOTIFY);
    EXPECT_EQ(CString(L"Left label text"), dlg.m_link.GetTarget());
    EXPECT_EQ(CString(L"Left label text"), dlg.m_link.GetWindowText());
    EXPECT_EQ(CString(L"Left label text"), dlg.m_link.TipText());
    // The tooltip: a popup created for the label (the system hands the ownership
    // of a popup to the label's top-level window).
    HWND tip = dlg.m_link.TipWindow();
    ASSERT_TRUE(::IsWindow(tip));
    EXPECT_EQ(::GetAncestor(label, GA_ROOT), ::GetWindow(tip, GW_OWNER));
    EXPECT_TRUE(::GetWindowLongW(tip, GWL_STYLE) & WS_POPUP);
}

TEST(HyperLinkAttach, EmptyTextTakesTheTarget)
{
    CLinkDlg dlg(IDC_HL_EMPTY);
    // The text is filled from the target here, the reverse of the previous test, where an empty
    // target was filled from the text.
    dlg.beforeAttach = [](CTestLink& link) { link.SetTarget(L"http://lumbrack.example/"); };
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(CString(L"http://lumbrack.example/"), dlg.m_link.GetWindowText());
    EXPECT_EQ(CString(L"http://lumbrack.example/"), dlg.m_link.GetTarget());
    EXPECT_EQ(CString(L"http://lumbrack.example/"), dlg.m_link.TipText());
}

TEST(HyperLinkAttach, TargetSetBeforeAttachIsKeptAndTextStays)
{
    CLinkDlg dlg;
    dlg.beforeAttach = [](CTestLink& link) { link.SetTarget(L"http://kept.example/"); };
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(CString(L"http://kept.example/"), dlg.m_link.GetTarget());
    EXPECT_EQ(CString(L"Left label text"), dlg.m_link.GetWindowText());
    EXPECT_EQ(CString(L"http://kept.example/"), dlg.m_link.TipText());
}

TEST(HyperLinkAttach, SetTargetChangesTooltipAndRefitsButKeepsText)
{
    CLinkDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CRect fitted = RectInParent(dlg.m_link);
    // Makes the label 80 wider and 9 higher than its fitted size so that a refit can be seen. The
    // text does not change, so the refit must give back exactly the old width and height.
    dlg.m_link.SetWindowPos(nullptr, fitted.left, fitted.top, fitted.Width() + 80, fitted.Height() + 9,
                            SWP_NOZORDER);
    dlg.m_link.SetTarget(L"http://new.example/");
    EXPECT_EQ(CString(L"http://new.example/"), dlg.m_link.GetTarget());
    EXPECT_EQ(CString(L"http://new.example/"), dlg.m_link.TipText());
    EXPECT_EQ(CString(L"Left label text"), dlg.m_link.GetWindowText());
    CRect after = RectInParent(dlg.m_link);
    EXPECT_EQ(fitted.Width(), after.Width());
    EXPECT_EQ(fitted.Height(), after.Height());
}

TEST(HyperLinkColours, NormalHoverAndVisitedFromCtlColor)
{
    CLinkDlg dlg;
    ASSERT_TRUE(dlg.Create());
    Colour c = AskColour(dlg);
    EXPECT_EQ(kNormal, c.text);
    EXPECT_TRUE(c.nullBrush);
    EXPECT_EQ(TRANSPARENT, c.bkMode);

    dlg.m_link.SetVisited(TRUE);
    EXPECT_EQ(kVisited, AskColour(dlg).text);

    // Sent directly, so the label starts to hover wherever the real pointer is. The message also
    // starts the hover timer, which is why the test kills it at the end.
    dlg.m_link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(dlg.m_link.Hovering());
    EXPECT_EQ(kHover, AskColour(dlg).text) << "hover wins over visited";

    dlg.m_link.SetVisited(FALSE);
    EXPECT_EQ(kHover, AskColour(dlg).text);
    dlg.m_link.KillTimer(dlg.m_link.TimerId());
}

TEST(HyperLinkColours, SetTextColoursAndTheHighlightStandIn)
{
    CLinkDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOWNA);  // only a visible window collects an update region
    dlg.UpdateWindow();
    ::ValidateRect(dlg.m_link.m_hWnd, nullptr);
    // The third value is not stored as passed: the setter replaces 0xFFFFFFFF with the current
    // COLOR_HIGHLIGHT, while the other two colours are kept as they are.
    dlg.m_link.SetTextColours(RGB(1, 2, 3), RGB(4, 5, 6), 0xFFFFFFFF);
    EXPECT_TRUE(::GetUpdateRect(dlg.m_link.m_hWnd, nullptr, FALSE)) << "invalidated";
    EXPECT_EQ(RGB(1, 2, 3), dlg.m_link.GetNormalTextColour());
    EXPECT_EQ(RGB(4, 5, 6), dlg.m_link.GetVisitedTextColour());
    COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(highlight, dlg.m_link.GetHoverTextColour());
    EXPECT_EQ(RGB(1, 2, 3), AskColour(dlg).text);

    // The colour of that moment is kept when the system colour changes later.
    INT index = COLOR_HIGHLIGHT;
    // Flipping the 24 colour bits gives a value that differs from any highlight colour, for
    // example 0x00D77800 becomes 0x002887FF. The change affects the whole desktop, so the old
    // colour is put back after the check.
    COLORREF other = highlight ^ 0x00FFFFFF;
    if (::SetSysColors(1, &index, &other)) {
        EXPECT_EQ(highlight, dlg.m_link.GetHoverTextColour());
        ::SetSysColors(1, &index, &highlight);
    }
}

TEST(HyperLinkFonts, PlainAndUnderlinedCopiesOfTheLabelsFont)
{
    CLinkDlg dlg;
    HFONT original = nullptr;
    // The font handle has to be read before the attach, so that the last check compares against
    // the handle the label had from the dialog and not one the link class set.
    dlg.beforeAttach = [&](CTestLink&) {
        original =
            reinterpret_cast<HFONT>(::SendMessageW(::GetDlgItem(dlg.m_hWnd, IDC_HL_LEFT), WM_GETFONT, 0, 0));
    };
    ASSERT_TRUE(dlg.Create());
    ASSERT_NE(nullptr, original);
    LOGFONTW base = LogFontOf(original);
    LOGFONTW plain = LogFontOf(dlg.m_link.PlainFont());
    LOGFONTW underlined = LogFontOf(dlg.m_link.UnderlinedFont());
    EXPECT_EQ(0, memcmp(&base, &plain, sizeof(base)));
    // From here on base describes the expected underlined font. Only this field changes, so the
    // comparison fails if the underlined copy differs in size, weight or face.
    base.lfUnderline = 1;
    EXPECT_EQ(0, memcmp(&base, &underlined, sizeof(base)));
    // Mode -1 right after attach: still the font the label was created with.
    EXPECT_EQ(original, dlg.m_link.GetFont());
}

TEST(HyperLinkFonts, LabelWithoutAFontUsesTheDefaultGuiFont)
{
    CDialog dlg(IDD_HL_TEST);
    ASSERT_TRUE(dlg.Create());
    // A window made directly gets no WM_SETFONT from a dialog, so WM_GETFONT answers 0. That
    // forces the label to take its copies from the stock font.
    HWND bare = ::CreateWindowExW(0, L"STATIC", L"bare", WS_CHILD | SS_LEFT, 5, 5, 100, 20, dlg.m_hWnd,
                                  HMENU(2000), ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, bare);
    ASSERT_EQ(0, ::SendMessageW(bare, WM_GETFONT, 0, 0));
    CTestLink link;
    ASSERT_TRUE(link.SubclassWindow(bare));
    LOGFONTW expected = LogFontOf(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    LOGFONTW plain = LogFontOf(link.PlainFont());
    EXPECT_EQ(0, memcmp(&expected, &plain, sizeof(expected)));
    EXPECT_EQ(1, LogFontOf(link.UnderlinedFont()).lfUnderline);
}

TEST(HyperLinkFonts, UnderlineModesSelectTheirFonts)
{
    // Font while idle and while hovering, per mode set after attach.
    struct Case {
        int mode;
        bool idleUnderlined;
        bool hoverUnderlined;
    };
    // Mode 1 underlines both idle and hovering, mode 0 neither. The value 5 stands for a mode
    // outside the known ones and behaves like 0.
    const Case cases[] = {{1, true, true}, {0, false, false}, {5, false, false}};
    for (const Case& c : cases) {
        // A new dialog for each case, so that neither the mode nor the hover state of the case
        // before carries over.
        CLinkDlg dlg;
        ASSERT_TRUE(dlg.Create());
        CTestLink& link = dlg.m_link;
        link.SetUnderlineMode(c.mode);
        EXPECT_EQ(c.mode, link.GetUnderlineMode());
        HFONT idle = c.idleUnderlined ? link.UnderlinedFont() : link.PlainFont();
        HFONT hover = c.hoverUnderlined ? link.UnderlinedFont() : link.PlainFont();
        EXPECT_EQ(idle, link.GetFont()) << "mode " << c.mode;
        link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
        EXPECT_EQ(hover, link.GetFont()) << "mode " << c.mode << " hovering";
        // Client coordinates left of and above the label. They are turned into screen coordinates
        // because SetCursorPos works in those.
        CPoint outside(-50, -50);
        link.ClientToScreen(&outside);
        TickWithPointerAt(link, outside);
        EXPECT_FALSE(link.Hovering());
        EXPECT_EQ(idle, link.GetFont()) << "mode " << c.mode << " after the pointer left";
    }
    // Mode -1: the underline comes with the hover and goes with it.
    CLinkDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CTestLink& link = dlg.m_link;
    link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(link.UnderlinedFont(), link.GetFont());
    CPoint outside(-50, -50);
    link.ClientToScreen(&outside);
    TickWithPointerAt(link, outside);
    EXPECT_EQ(link.PlainFont(), link.GetFont());
}

TEST(HyperLinkFonts, ModeSetBeforeAttachBecomesHoverWithThePlainFont)
{
    // A mode stored before the attach does not survive it: the label ends in mode -1 with its own
    // plain copy set. A label whose mode was never touched keeps the original font handle instead.
    for (int mode : {0, 1}) {
        CLinkDlg dlg;
        dlg.beforeAttach = [mode](CTestLink& link) { link.SetUnderlineMode(mode); };
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(-1, dlg.m_link.GetUnderlineMode());
        EXPECT_EQ(dlg.m_link.PlainFont(), dlg.m_link.GetFont());
    }
}

TEST(HyperLinkFonts, SameModeChangesNothing)
{
    CLinkDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOWNA);  // only a visible window collects an update region
    dlg.UpdateWindow();
    HFONT before = dlg.m_link.GetFont();
    ::ValidateRect(dlg.m_link.m_hWnd, nullptr);
    // The label is already in mode -1, so the call must neither set a font nor invalidate. The
    // switch to 0 below is the counter-check: it shows that this window does collect an update
    // region when the mode really changes.
    dlg.m_link.SetUnderlineMode(-1);
    EXPECT_EQ(before, dlg.m_link.GetFont());
    EXPECT_FALSE(::GetUpdateRect(dlg.m_link.m_hWnd, nullptr, FALSE));
    dlg.m_link.SetUnderlineMode(0);
    EXPECT_TRUE(::GetUpdateRect(dlg.m_link.m_hWnd, nullptr, FALSE));
    EXPECT_EQ(dlg.m_link.PlainFont(), dlg.m_link.GetFont());
}

TEST(HyperLinkHover, TimerStartsOnMoveAndEndsOnATickOutside)
{
    CLinkDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CTestLink& link = dlg.m_link;
    EXPECT_FALSE(TimerPending(link, 150));
    link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_TRUE(link.Hovering());
    EXPECT_TRUE(TimerPending(link, 150)) << "the hover timer runs";
    DropTimerMessages(link);

    CRect client;
    link.GetClientRect(client);
    // Inside (left/top edge and the last pixel): still hovering.
    for (CPoint p : {CPoint(0, 0), CPoint(client.right - 1, client.bottom - 1)}) {
        CPoint screen = p;
        link.ClientToScreen(&screen);
        TickWithPointerAt(link, screen);
        EXPECT_TRUE(link.Hovering()) << p.x << "," << p.y;
    }
    // The right and the bottom edge count as outside.
    for (CPoint p : {CPoint(client.right, 0), CPoint(0, client.bottom)}) {
        // The tick outside ends the hover and kills the timer, so the second point needs a new
        // move to start both again.
        link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
        CPoint screen = p;
        link.ClientToScreen(&screen);
        TickWithPointerAt(link, screen);
        EXPECT_FALSE(link.Hovering()) << p.x << "," << p.y;
        // KillTimer does not remove a WM_TIMER that is already in the queue. Such a leftover would
        // make the next check report a running timer.
        DropTimerMessages(link);
        EXPECT_FALSE(TimerPending(link, 150)) << "the timer was killed";
    }
}

TEST(HyperLinkHover, ClickEndsHoverButTheTimerKeepsRunning)
{
    CLinkDlg dlg;
    dlg.beforeAttach = [](CTestLink& link) {
        // The shell opens this harmlessly: a program that ends at once.
        wchar_t exe[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
        CString path(exe);
        int slash = -1;
        for (int i = 0; i < path.GetLength(); ++i)
            if (path[i] == L'\\') slash = i;
        // Keeps the path up to and including the last backslash: for C:\t\a.exe slash is 4 and
        // Left(5) gives C:\t\. Without a backslash slash stays -1 and the bare file name is used.
        link.SetTarget(path.Left(slash + 1) + L"hyperlink-noop.exe");
    };
    ASSERT_TRUE(dlg.Create());
    CTestLink& link = dlg.m_link;
    link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    ASSERT_TRUE(link.Hovering());
    DropTimerMessages(link);
    // Sent to the dialog, where a static control's click notification arrives, so the route back
    // to the label is tested too. The call returns after the click has been handled, and the
    // checks below can follow at once.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HL_LEFT, STN_CLICKED), LPARAM(link.m_hWnd));
    EXPECT_FALSE(link.Hovering());
    EXPECT_TRUE(link.IsVisited());
    EXPECT_EQ(kVisited, AskColour(dlg).text) << "visited colour at once";
    EXPECT_TRUE(TimerPending(link, 150));
    link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(kHover, AskColour(dlg).text);
    link.KillTimer(link.TimerId());
}

TEST(HyperLinkPaint, EraseFillsWithTheButtonFaceColour)
{
    CLinkDlg dlg;
    ASSERT_TRUE(dlg.Create());
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would give a
    // bitmap without colours. It has to be larger than the label, or the pixel read just past the
    // right edge would not exist.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 400, 100);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    RECT all = {0, 0, 400, 100};
    HBRUSH green = ::CreateSolidBrush(RGB(0, 255, 0));
    ::FillRect(mem, &all, green);
    // TRUE tells the system that the background has been erased. Green pixels that remain show
    // where the label did not paint.
    EXPECT_EQ(TRUE, dlg.m_link.SendMessage(WM_ERASEBKGND, WPARAM(mem)));
    CRect client;
    dlg.m_link.GetClientRect(client);
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), ::GetPixel(mem, 0, 0));
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), ::GetPixel(mem, client.right - 1, client.bottom - 1));
    EXPECT_EQ(RGB(0, 255, 0), ::GetPixel(mem, client.right, 0));
    ::SelectObject(mem, old);
    ::DeleteObject(bitmap);
    ::DeleteObject(green);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
}

TEST(HyperLinkCursor, HeldCursorIsShownElseThePointerKeepsItsShape)
{
    CLinkDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CTestLink& link = dlg.m_link;
    LPARAM hit = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    // Whether the attach found a cursor depends on the machine, so the answer FALSE is only
    // checked when the label holds none.
    if (link.GetLinkCursor() == nullptr) {
        EXPECT_EQ(FALSE, link.SendMessage(WM_SETCURSOR, WPARAM(link.m_hWnd), hit));
    }

    HCURSOR cross = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32515) /*IDC_CROSS*/);
    link.SetLinkCursor(cross);
    EXPECT_EQ(cross, link.GetLinkCursor());
    EXPECT_EQ(TRUE, link.SendMessage(WM_SETCURSOR, WPARAM(link.m_hWnd), hit));
    EXPECT_EQ(cross, ::GetCursor());
    link.LoadLinkCursor();
    EXPECT_EQ(cross, link.GetLinkCursor()) << "a held cursor is kept";
}

TEST(HyperLinkCursor, NullRunsTheLoadFromTheWindowsDirectory)
{
    CTestLink link;
    link.SetLinkCursor(nullptr);
    wchar_t path[MAX_PATH] = {};
    ::GetWindowsDirectoryW(path, MAX_PATH);
    lstrcatW(path, L"\\winhlp32.exe");
    HMODULE module = ::LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // Works out the expected result separately with the same cursor id, so the test holds on
    // machines with and without that file. The lookup must come before FreeLibrary, which unmaps
    // the resource.
    bool available = module && ::LoadCursorW(module, MAKEINTRESOURCEW(106));
    if (module) ::FreeLibrary(module);
    EXPECT_EQ(available, link.GetLinkCursor() != nullptr);
}

TEST(HyperLinkCursor, CopyOfTheModulesCursorIsShownAndEndsWithTheLabel)
{
    const CString module = PlantedCursorModule();
    HCURSOR copy = nullptr;
    {
        CLinkDlgT<CPlantedCursorLink> dlg;
        // The module must be named before the attach, because the label loads its cursor during
        // it.
        dlg.beforeAttach = [&](CPlantedCursorLink& link) { link.cursorModule = module; };
        ASSERT_TRUE(dlg.Create());
        copy = dlg.m_link.GetLinkCursor();
        ASSERT_NE(nullptr, copy) << "no cursor 106 taken from " << module.str();
        EXPECT_TRUE(CursorAlive(copy)) << "the copy outlives the module it came from";
        LPARAM hit = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
        EXPECT_EQ(TRUE, dlg.m_link.SendMessage(WM_SETCURSOR, WPARAM(dlg.m_link.m_hWnd), hit));
        EXPECT_EQ(copy, ::GetCursor());
        ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /*IDC_ARROW*/));
    }
    EXPECT_FALSE(CursorAlive(copy)) << "the label's copy outlived the label";
}

TEST(HyperLinkCursor, ACursorSetInPlaceOfTheCopyEndsItAndStaysTheCallers)
{
    // One bit per pixel: 32 pixels take 4 bytes a row, and 32 rows make 128 bytes. AND bits of 1
    // with XOR bits of 0 leave the screen unchanged, so the cursor is invisible.
    BYTE andMask[32 * 4], xorMask[32 * 4];
    memset(andMask, 0xFF, sizeof(andMask));
    memset(xorMask, 0, sizeof(xorMask));
    // Declared outside the inner block so that it outlives the link. The final check can then tell
    // whether the link's destructor destroyed a cursor it did not own.
    CScopedCursor mine(::CreateCursor(::GetModuleHandleW(nullptr), 0, 0, 32, 32, andMask, xorMask));
    ASSERT_TRUE(mine);
    {
        CPlantedCursorLink link;
        link.cursorModule = PlantedCursorModule();
        link.SetLinkCursor(nullptr);  // loads the label's copy
        HCURSOR copy = link.GetLinkCursor();
        ASSERT_TRUE(CursorAlive(copy));
        // A setter that destroyed the old cursor before comparing handles would leave the label
        // with a dead one here.
        link.SetLinkCursor(copy);  // the copy it holds, set again, is kept
        EXPECT_TRUE(CursorAlive(copy));
        link.SetLinkCursor(mine.Get());
        EXPECT_EQ(mine.Get(), link.GetLinkCursor());
        EXPECT_FALSE(CursorAlive(copy)) << "the copy outlived its replacement";
    }
    EXPECT_TRUE(CursorAlive(mine.Get())) << "the label destroyed a cursor it was handed";
}

TEST(HyperLinkDestroy, DestroyWindowEndsTheWindowAndTheObjectItsTooltip)
{
    CDialog dlg(IDD_HL_TEST);
    ASSERT_TRUE(dlg.Create());
    HWND label = ::GetDlgItem(dlg.m_hWnd, IDC_HL_LEFT);
    HWND tip = nullptr;
    {
        // The inner block ends the C++ object after its window. The tooltip is checked only after
        // the block, because it is the end of the object, not DestroyWindow, that must have
        // removed it by then.
        CTestLink link;
        ASSERT_TRUE(link.SubclassWindow(label));
        tip = link.TipWindow();
        link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
        EXPECT_TRUE(link.DestroyWindow());
        EXPECT_EQ(nullptr, link.m_hWnd);
        EXPECT_FALSE(::IsWindow(label));
    }
    EXPECT_FALSE(::IsWindow(tip));
}

}  // namespace
