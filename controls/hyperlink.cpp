/*
 * Makes a static control act as a link: it shrinks to its text, changes colour and underline under
 * the pointer, shows its target in a tooltip and opens it when clicked. Attaching to a window
 * builds the fonts, size, cursor and tooltip; the setters can be called earlier, since they touch
 * the window only when it exists. Hovering begins with a mouse move and ends in a timer that polls
 * the pointer's position. A click goes through the shell, then through the registry's web page
 * handler, and the outcome sets the visited state that painting reads.
 */
#include "controls/hyperlink.h"

#include <shellapi.h>
#include <cwchar>
#include "controls/openerror.h"

namespace {
constexpr UINT_PTR kToolId = 1;
constexpr UINT kHoverPeriodMs = 100;
constexpr WORD kLinkCursorId = 106;
// Stands for "use the system highlight colour". It cannot clash with a real colour, because RGB()
// leaves the top byte 0.
constexpr COLORREF kUseHighlight = 0xFFFFFFFF;
// Starts with a backslash because it is appended directly to the Windows directory's path.
const wchar_t kCursorModule[] = L"\\winhlp32.exe";
}  // namespace

// The reflected entries are notifications Windows sends to the parent; reflection brings them
// back, so the control colours itself and handles its own clicks in any dialog.
BEGIN_MESSAGE_MAP(CHyperLink, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_CONTROL_REFLECT(STN_CLICKED, &CHyperLink::OnLinkClicked)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CHyperLink::CHyperLink()
    : m_crNormal(RGB(0, 0, 238)),
      m_crVisited(RGB(85, 26, 139)),
      m_crHover(RGB(255, 0, 0)),
      m_bHover(FALSE),
      m_bVisited(FALSE),
      m_nUnderlineMode(kUnderlineHover),
      m_bFitToText(TRUE),
      m_hLinkCursor(nullptr),
      m_nTimerId(100)
{}

CHyperLink::~CHyperLink()
{
    m_fontUnderlined.DeleteObject();
}

// ---- attach ----

void CHyperLink::PreSubclassWindow()
{
    // Pointer messages and click notifications need SS_NOTIFY.
    ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(GetStyle() | SS_NOTIFY));

    // Target and caption stand in for each other: a missing target is taken from the caption, and
    // below, a missing caption from the target. At least one of them must be set.
    if (m_strTarget.IsEmpty()) GetWindowText(m_strTarget);
    CString strWndText;
    GetWindowText(strWndText);
    if (strWndText.IsEmpty()) {
        ASSERT(!m_strTarget.IsEmpty());
        SetWindowText(m_strTarget);
    }

    // GetFont gives null when the window was never given a font, so stock fonts are the fallback;
    // the two fonts built next need a description to start from.
    HFONT font = GetFont();
    if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    if (!font) font = static_cast<HFONT>(::GetStockObject(ANSI_VAR_FONT));
    LOGFONTW lf = {};
    ::GetObjectW(font, sizeof(lf), &lf);
    m_fontPlain.CreateFontIndirect(&lf);
    // The second font differs only in its underline, so switching between them on hover leaves the
    // typeface and size alone.
    lf.lfUnderline = 1;
    m_fontUnderlined.CreateFontIndirect(&lf);

    // Has to follow the creation of the underlined font, which it measures with, and precede
    // GetClientRect below, so that the tooltip's area is the fitted one.
    FitToText();
    LoadLinkCursor();
    SetUnderlineMode(kUnderlineHover);

    CRect rect;
    GetClientRect(rect);
    m_tip.Create(this);
    m_tip.AddTool(this, m_strTarget, rect, kToolId);

    CStatic::PreSubclassWindow();
}

// ---- public operations ----

void CHyperLink::SetTarget(CString strTarget)
{
    m_strTarget = strTarget;
    if (IsWindow()) {
        FitToText();
        m_tip.UpdateTipText(m_strTarget, this, kToolId);
    }
}

void CHyperLink::SetTextColours(COLORREF crNormal, COLORREF crVisited, COLORREF crHover)
{
    m_crNormal = crNormal;
    m_crVisited = crVisited;
    // The system colour is looked up once, here; a later change of the system colours is not
    // followed until the next call.
    m_crHover = crHover == kUseHighlight ? ::GetSysColor(COLOR_HIGHLIGHT) : crHover;
    if (IsWindow()) Invalidate();
}

void CHyperLink::SetVisited(BOOL bVisited)
{
    m_bVisited = bVisited;
    if (IsWindow()) Invalidate();
}

void CHyperLink::SetLinkCursor(HCURSOR hCursor)
{
    // The loaded copy is dropped when another cursor replaces it, but kept when the caller passes
    // that same handle back. Passing null brings back the default cursor through LoadLinkCursor.
    if (hCursor != m_linkCursorCopy.Get()) m_linkCursorCopy.Reset();
    m_hLinkCursor = hCursor;
    if (!m_hLinkCursor) LoadLinkCursor();
}

void CHyperLink::SetUnderlineMode(int nMode)
{
    if (nMode == m_nUnderlineMode) return;
    if (IsWindow()) {
        // Hover mode also starts with the plain font; OnMouseMove puts the underlined one in when
        // the pointer arrives.
        SetFont(nMode == kUnderlineAlways ? &m_fontUnderlined : &m_fontPlain);
        Invalidate();
    }
    m_nUnderlineMode = nMode;
}

void CHyperLink::SetFitToText(BOOL bFit)
{
    m_bFitToText = bFit;
    if (IsWindow()) FitToText();
}

// ---- framework overrides ----

BOOL CHyperLink::DestroyWindow()
{
    // The hover timer is stopped while the window it belongs to still exists.
    KillTimer(m_nTimerId);
    return CStatic::DestroyWindow();
}

BOOL CHyperLink::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip learns of mouse activity over the control only through the messages relayed
    // here.
    m_tip.RelayEvent(pMsg);
    return CStatic::PreTranslateMessage(pMsg);
}

// ---- internal operations ----

void CHyperLink::FitToText()
{
    // Resizes the window around its caption, not its target, and keeps the edge or centre that the
    // alignment style fixes.
    if (!IsWindow() || !m_bFitToText) return;

    CRect WndRect, ClientRect;
    GetWindowRect(WndRect);
    GetClientRect(ClientRect);
    // SetWindowPos takes a child's position in its parent's client coordinates, while
    // GetWindowRect gives screen ones. The rectangle is mapped as two points.
    if (HWND parent = ::GetParent(m_hWnd))
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&WndRect), 2);

    CString strWndText;
    GetWindowText(strWndText);
    CSize Extent;
    {
        // The selection is declared after the device context, so it is undone before the context
        // is released.
        CClientDC dc(this);
        CSelectObject font(dc, m_fontUnderlined.m_hObject);
        Extent = dc.GetTextExtent(strWndText);
    }
    // Adds what the borders take up: a window 104 wide with a client area of 100 needs 4 more than
    // the text.
    Extent.cx += WndRect.Width() - ClientRect.Width();
    Extent.cy += WndRect.Height() - ClientRect.Height();

    DWORD style = GetStyle();
    // Trims both sides equally to keep the vertical centre: height 40 with text 16 moves each edge
    // in by 12. Taller text makes the value negative and the window grows outwards.
    if (style & SS_CENTERIMAGE) {
        int inward = (WndRect.Height() - Extent.cy) / 2;
        WndRect.top += inward;
        WndRect.bottom -= inward;
    } else {
        WndRect.bottom = WndRect.top + Extent.cy;
    }
    if (style & SS_CENTER) {
        int inward = (WndRect.Width() - Extent.cx) / 2;
        WndRect.left += inward;
        WndRect.right -= inward;
    } else if (style & SS_RIGHT) {
        WndRect.left = WndRect.right - Extent.cx;
    } else {
        WndRect.right = WndRect.left + Extent.cx;
    }
    SetWindowPos(nullptr, WndRect.left, WndRect.top, WndRect.Width(), WndRect.Height(), SWP_NOZORDER);
}

CString CHyperLink::LinkCursorModule() const
{
    wchar_t path[MAX_PATH];
    UINT length = ::GetWindowsDirectoryW(path, MAX_PATH);
    // A return of MAX_PATH or more is the size that would have been needed, not a length written,
    // so the buffer must not be used. The empty string tells the caller there is no module.
    if (length == 0 || length >= MAX_PATH) return CString();
    if (!AppendBounded(path, MAX_PATH, kCursorModule)) return CString();
    return CString(path);
}

// Every failure just leaves the handle null, and OnSetCursor then sets no cursor of its own. A
// cursor that is already set is not replaced.
void CHyperLink::LoadLinkCursor()
{
    if (m_hLinkCursor) return;
    const CString path = LinkCursorModule();
    if (path.IsEmpty()) return;
    // Only its resources are wanted: the file is mapped as data, never as code.
    CScopedModule module(::LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) return;
    HCURSOR cursor = ::LoadCursorW(module.Get(), MAKEINTRESOURCEW(kLinkCursorId));
    if (!cursor) return;
    // The copy stays valid once the module is freed.
    m_linkCursorCopy.Reset(reinterpret_cast<HCURSOR>(::CopyIcon(reinterpret_cast<HICON>(cursor))));
    m_hLinkCursor = m_linkCursorCopy.Get();
}

LONG CHyperLink::ReadRegDefault(HKEY hRoot, LPCWSTR subKey, LPWSTR output, int capacity)
{
    // `output` may be the buffer that holds `subKey`: written only after the open.
    CScopedRegKey hkey;
    LONG result = ::RegOpenKeyExW(hRoot, subKey, 0, KEY_QUERY_VALUE, hkey.Receive());
    if (capacity <= 0) return result;
    output[0] = L'\0';
    if (result != ERROR_SUCCESS) return result;

    wchar_t data[kLinkValueChars] = {};
    // Counted in bytes, not characters, both going in and coming back.
    LONG datasize = sizeof(data);
    LONG query = ::RegQueryValueW(hkey.Get(), nullptr, data, &datasize);
    if (query == ERROR_SUCCESS) {
        size_t chars = size_t(datasize > 0 ? datasize : 0) / sizeof(wchar_t);
        if (chars > size_t(kLinkValueChars)) chars = kLinkValueChars;
        // Registry data need not end in a terminator, so the search for one is limited to the
        // characters returned. A value that fills the whole buffer without one counts as too long.
        size_t length = wcsnlen(data, chars);
        if (length >= size_t(kLinkValueChars) || !CopyBounded(output, capacity, CString(data, int(length))))
            result = ERROR_MORE_DATA;  // a value that does not fit is a failed lookup
    } else if (query == ERROR_MORE_DATA) {
        result = ERROR_MORE_DATA;
    }
    return result;
}

// Results above 32 mean success, the convention of ShellExecute. When a step of the fallback
// fails, the shell's original code is returned, so the message shown describes the first failure.
int CHyperLink::OpenTarget(const CString& strTarget, int nShowCmd)
{
    int result = int(
        reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", strTarget, nullptr, nullptr, nShowCmd)));
    if (result > 32) return result;

    // The registry's handler of web pages.
    wchar_t key[kLinkCommandChars];
    // The extension's default value names a file class, for instance htmlfile; the sub-path
    // appended to it leads to that class's command, whose default value is read next into the same
    // buffer.
    if (ReadRegDefault(HKEY_CLASSES_ROOT, L".htm", key) != ERROR_SUCCESS) return result;
    if (!AppendBounded(key, kLinkCommandChars, kLinkCommandSubPath)) return result;
    if (ReadRegDefault(HKEY_CLASSES_ROOT, key, key) != ERROR_SUCCESS) return result;
    wchar_t commandLine[kLinkCommandChars];
    if (!BuildLinkCommandLine(key, strTarget, commandLine, kLinkCommandChars)) return result;

    // WinExec takes only narrow strings. Two bytes are allowed per wide character for double-byte
    // code pages; if the text still does not fit, the conversion returns 0 and the launch is given
    // up.
    char ansi[2 * kLinkCommandChars];
    if (::WideCharToMultiByte(CP_THREAD_ACP, 0, commandLine, -1, ansi, sizeof(ansi), nullptr, nullptr) == 0)
        return result;
    return int(::WinExec(ansi, UINT(nShowCmd)));
}

void CHyperLink::ShowOpenError(int nError)
{
    AfxMessageBox(OpenErrorMessage(nError), MB_ICONEXCLAMATION | MB_OK, 0);
}

// ---- message handlers ----

HBRUSH CHyperLink::CtlColor(CDC* pDC, UINT nCtlColor)
{
    ASSERT(nCtlColor == CTLCOLOR_STATIC);
    (void)nCtlColor;
    // Hover takes precedence over visited. The background is left transparent with an empty brush
    // because OnEraseBkgnd has already filled it.
    pDC->SetTextColor(m_bHover ? m_crHover : m_bVisited ? m_crVisited : m_crNormal);
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

BOOL CHyperLink::OnEraseBkgnd(CDC* pDC)
{
    CRect rect;
    GetClientRect(rect);
    pDC->FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

BOOL CHyperLink::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_hLinkCursor) {
        ::SetCursor(m_hLinkCursor);
        return TRUE;
    }
    return FALSE;
}

void CHyperLink::OnMouseMove(UINT nFlags, CPoint point)
{
    // Only the first move after arrival changes anything; later ones would otherwise repaint and
    // restart the timer each time.
    if (!m_bHover) {
        m_bHover = TRUE;
        if (m_nUnderlineMode == kUnderlineHover) SetFont(&m_fontUnderlined);
        Invalidate();
        SetTimer(m_nTimerId, kHoverPeriodMs, nullptr);
    }
    CStatic::OnMouseMove(nFlags, point);
}

void CHyperLink::OnTimer(UINT_PTR nIDEvent)
{
    DWORD pos = ::GetMessagePos();
    // The position packs two signed 16-bit screen coordinates. Without the casts to short, a
    // monitor left of or above the primary one would go wrong: 0xFFF6 must become -10, not 65526.
    CPoint point(int(short(LOWORD(pos))), int(short(HIWORD(pos))));
    ScreenToClient(&point);
    CRect rect;
    GetClientRect(rect);
    // Still inside: nothing changes and the timer fires again. Outside: the timer ends itself, and
    // the next mouse move can start a new hover.
    if (!rect.PtInRect(point)) {
        m_bHover = FALSE;
        KillTimer(m_nTimerId);
        if (m_nUnderlineMode != kUnderlineAlways) SetFont(&m_fontPlain);
        InvalidateRect(rect);
    }
    CStatic::OnTimer(nIDEvent);
}

// Hover is cleared first, so the repaint shows the visited colour although the pointer is still on
// the link. A failed opening also clears a visited mark set earlier.
void CHyperLink::OnLinkClicked()
{
    m_bHover = FALSE;  // the timer keeps running
    int result = OpenTarget(m_strTarget, SW_SHOW);
    m_bVisited = result > 32;
    if (m_bVisited) {
        SetVisited(TRUE);
    } else {
        ::MessageBeep(MB_ICONEXCLAMATION);
        ShowOpenError(result);
    }
}
