/*
 * Ties window handles to objects and carries each message to a handler. WndProc finds the bound
 * object by handle and calls WindowProc, which tries OnWndMsg (the child's reflect entries, then
 * the map chain, then the application hook for commands) and otherwise falls back to the previous
 * window procedure or the system default. Binding goes through BindHandle and ends in Detach, as a
 * rule during WM_NCDESTROY. The handle tables and the hook pointer are shared without locks, so
 * they belong to one thread.
 */
#include "framework/win/wnd.h"

#include <map>
#include <memory>
#include <unordered_map>

namespace {

// Null until hooks are installed; each use tests this pointer and the member it is about to call.
const LumbrackAppHooks* g_appHooks = nullptr;

// The object bound to each window, by handle. It is looked up for every message
// a bound window receives, so it is kept here rather than in a window property:
// under Wine, reading a property is a round trip to the window server (tens of
// microseconds, which filling a list of a thousand rows pays seven thousand times).
std::unordered_map<HWND, CWnd*>& Bindings()
{
    static std::unordered_map<HWND, CWnd*> bindings;
    return bindings;
}

// Wrapper objects handed out by FromHandle for windows no object is bound to.
// One per window; dead windows' wrappers are dropped when a new one is made.
std::map<HWND, std::unique_ptr<CWnd>>& Temporaries()
{
    static std::map<HWND, std::unique_ptr<CWnd>> temporaries;
    return temporaries;
}

}  // namespace

void LumbrackSetAppHooks(const LumbrackAppHooks* hooks)
{
    g_appHooks = hooks;
}

// Fills in a wrapper without entering it in Bindings, so WndProc never sends it a message and its
// destructor leaves the window alone.
struct CWndAccess {
    static void MakeTemporary(CWnd* wnd, HWND hWnd)
    {
        wnd->m_hWnd = hWnd;
        wnd->m_bTemporary = true;
    }
};

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // The object is already reduced to a plain CWnd here: messages sent during DestroyWindow no
    // longer reach the map or the overrides of a derived class.
    if (m_hWnd && !m_bTemporary && ::IsWindow(m_hWnd) && FromHandlePermanent(m_hWnd) == this)
        ::DestroyWindow(m_hWnd);  // WM_NCDESTROY unbinds
    // A window bound by Attach alone may keep a procedure that never calls WindowProc, so the
    // binding can outlast it; removing it here keeps a pointer to a dead object out of the table.
    if (m_hWnd && !m_bTemporary && FromHandlePermanent(m_hWnd) == this) Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd) return nullptr;
    const auto& bindings = Bindings();
    const auto found = bindings.find(hWnd);
    return found != bindings.end() ? found->second : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd) return nullptr;
    if (CWnd* bound = FromHandlePermanent(hWnd)) return bound;
    auto& temps = Temporaries();
    auto found = temps.find(hWnd);
    if (found != temps.end()) return found->second.get();
    // A wrapper pointer kept after its window's death dangles once this sweep has run, so callers
    // should ask again rather than store it.
    for (auto it = temps.begin(); it != temps.end();)
        it = ::IsWindow(it->first) ? std::next(it) : temps.erase(it);
    auto wrapper = std::make_unique<CWnd>();
    CWndAccess::MakeTemporary(wrapper.get(), hWnd);
    CWnd* result = wrapper.get();
    temps[hWnd] = std::move(wrapper);
    return result;
}

bool CWnd::BindHandle(HWND hWnd)
{
    // emplace comes last so that a failed test enters nothing. It refuses a handle that already
    // has an object, and the m_hWnd test refuses an object that already has a window.
    if (!hWnd || m_hWnd || !::IsWindow(hWnd) || !Bindings().emplace(hWnd, this).second) return false;
    m_hWnd = hWnd;
    m_bTemporary = false;
    // Deletes the wrapper made earlier for this window, if there is one; pointers to it from
    // FromHandle end here.
    Temporaries().erase(hWnd);
    return true;
}

BOOL CWnd::Attach(HWND hWnd)
{
    return BindHandle(hWnd) ? TRUE : FALSE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    // An entry that belongs to another object stays. The window procedure is not restored here:
    // UnsubclassWindow and the WM_NCDESTROY branch see to that before they call this.
    const auto found = Bindings().find(hWnd);
    if (found != Bindings().end() && found->second == this) Bindings().erase(found);
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // The binding must come before the procedure is swapped, because WndProc finds the object by
    // its handle. PreSubclassWindow therefore sees a valid m_hWnd while messages still go to the
    // old procedure.
    if (!Attach(hWnd)) return FALSE;
    PreSubclassWindow();
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc)));
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hItem = pParent ? ::GetDlgItem(pParent->m_hWnd, int(nID)) : nullptr;
    return hItem ? SubclassWindow(hItem) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd) return nullptr;
    // Done before Detach, which clears the m_hWnd needed here.
    if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

void CWnd::PreSubclassWindow() {}
BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}
void CWnd::DoDataExchange(CDataExchange*) {}
void CWnd::PostNcDestroy() {}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    // WM_NCDESTROY arrives before this call returns, and an override of PostNcDestroy may delete
    // the object, so no member is touched afterwards.
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    // The result says nothing about whether the exchange succeeded.
    return TRUE;
}

LRESULT CWnd::Default()
{
    // Uses the parameters WindowProc recorded, so changes a handler makes to its own arguments
    // have no effect on default processing.
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The saved value may be a special handle rather than a plain function address, when the
    // window changes between ANSI and Unicode, so it must go through CallWindowProcW.
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CWnd::WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = FromHandlePermanent(hWnd);
    if (!wnd) return ::DefWindowProcW(hWnd, message, wParam, lParam);
    return wnd->WindowProc(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A handler may send this window another message and re-enter this method. Without the save
    // and restore, a later Default() in the outer handler would process the inner message.
    CurrentMessage saved = m_current;
    m_current = {message, wParam, lParam};
    LRESULT result = 0;
    // This message does not go through OnWndMsg, so a map entry for WM_NCDESTROY would never run;
    // clean-up belongs in PostNcDestroy.
    if (message == WM_NCDESTROY) {
        HWND hWnd = m_hWnd;
        WNDPROC super = m_pfnSuper;
        result = DefWindowProc(message, wParam, lParam);
        // If another procedure has been installed over ours, it is left in place.
        if (super && ::IsWindow(hWnd) &&
            ::GetWindowLongPtrW(hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CWnd::WndProc))
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        m_pfnSuper = nullptr;
        Detach();
        // The hook gets an object whose m_hWnd is already null, so it has to recognise the window
        // by the object pointer.
        if (g_appHooks && g_appHooks->pfnWindowDestroyed) g_appHooks->pfnWindowDestroyed(this);
        // Restored before PostNcDestroy, whose override may delete this object; after that call
        // only the local result is used.
        m_current = saved;
        PostNcDestroy();
        return result;
    }
    // No exception may leave a window procedure: the system's code between it and
    // the message loop cannot carry one (64-bit Windows may swallow it, leaving the
    // window half way through a change). Handlers that can fail catch at their own
    // edge and report; this is the last guard: the message then goes on as if no
    // handler had taken it.
    BOOL handled = FALSE;
    try {
        handled = OnWndMsg(message, wParam, lParam, &result);
    } catch (...) {
        handled = FALSE;
    }
    if (!handled) result = DefWindowProc(message, wParam, lParam);
    m_current = saved;
    return result;
}

BOOL LumbrackReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    HWND hChild = nullptr;
    if (message == WM_COMMAND)
        hChild = reinterpret_cast<HWND>(lParam);
    else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        hChild = reinterpret_cast<HWND>(lParam);
    // Menus and accelerators send WM_COMMAND with lParam 0, so no child is found and the command
    // stays with the parent.
    CWnd* child = CWnd::FromHandlePermanent(hChild);
    return child ? child->OnChildNotify(message, wParam, lParam, pResult) : FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        // A reflect entry belongs to the control itself, so id 0 is passed and the code alone
        // decides: EN_CHANGE is looked up as 0xBC00 + 0x0111 = 0xBD11 with code 0x0300.
        const AFX_MSGMAP_ENTRY* e =
            FindMessageEntry(LUMBRACK_WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
        if (!e) return FALSE;
        *pResult = e->pfn(this, wParam, lParam);
        return TRUE;
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(LUMBRACK_WM_REFLECT_BASE + LUMBRACK_WM_CTLCOLOR, 0, 0);
        if (!e) return FALSE;
        // Turns the message into its colour kind: WM_CTLCOLOREDIT (0x0133) minus 0x0132 gives 1,
        // which is CTLCOLOR_EDIT.
        LRESULT brush = e->pfn(this, wParam, LPARAM(message - WM_CTLCOLORMSGBOX));
        if (!brush) return FALSE;  // a null brush: not handled, the parent goes on as usual
        *pResult = brush;
        return TRUE;
    }
    return FALSE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A notification the child handles itself never reaches the parent's own map.
    if (LumbrackReflectToChild(message, wParam, lParam, pResult)) return TRUE;
    if (message == WM_COMMAND) {
        // For example, wParam 0x03000065 is code 0x0300 from control 101.
        UINT code = HIWORD(wParam), id = LOWORD(wParam);
        if (OnCmdMsg(code, id, wParam, lParam, pResult)) return TRUE;
        // Asked last, so a window's own entry wins over the application's entry for the same
        // command.
        return g_appHooks && g_appHooks->pfnRouteCommand &&
               g_appHooks->pfnRouteCommand(code, id, wParam, lParam, pResult);
    }
    const AFX_MSGMAP_ENTRY* e;
    if (message == WM_NOTIFY) {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (!hdr) return FALSE;
        // Notification codes are negative numbers held as unsigned: NM_CLICK (-2) is 0xFFFFFFFE
        // both here and in an ON_NOTIFY entry.
        e = FindMessageEntry(message, hdr->code, UINT(hdr->idFrom));
    } else {
        e = FindMessageEntry(message, 0, 0);
    }
    if (!e) return FALSE;
    *pResult = e->pfn(this, wParam, lParam);
    return TRUE;
}

BOOL LumbrackPreTranslateChain(MSG* pMsg, HWND last)
{
    // GetParent gives the owner of an owned popup, so without `last` the walk can pass from a
    // dialog into the window that owns it.
    for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
        CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
        if (wnd && wnd->PreTranslateMessage(pMsg)) return TRUE;
        if (hWnd == last) break;
    }
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::SetWindowText(LPCWSTR text)
{
    ::SetWindowTextW(m_hWnd, text);
}

void CWnd::GetWindowText(CString& text) const
{
    int length = ::GetWindowTextLengthW(m_hWnd);
    // The limit given to GetWindowTextW includes the terminating null: a title of 3 characters
    // needs room for 4.
    wchar_t* buffer = text.GetBuffer(length + 1);
    int got = ::GetWindowTextW(m_hWnd, buffer, length + 1);
    // The length asked for beforehand may be larger than the text copied, so the string is cut to
    // what arrived; a failure leaves it empty.
    text.ReleaseBuffer(got > 0 ? got : 0);
}

CString CWnd::GetWindowText() const
{
    CString text;
    GetWindowText(text);
    return text;
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthW(m_hWnd);
}
CWnd* CWnd::GetDlgItem(int nID) const
{
    // Unless the control is bound to an object, this is a plain wrapper and must not be cast to a
    // derived class.
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}
int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}
CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}
DWORD CWnd::GetStyle() const
{
    return DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const
{
    return DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    DWORD style = GetStyle();
    // Removal comes first, so a bit named in both masks ends up set: style 6, remove 2, add 1
    // gives 5.
    DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(changed));
    // Changes to frame styles show only after SWP_FRAMECHANGED, which the caller passes in
    // `flags`.
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

// The window uses the font without owning it, so the font object must outlive that use; null
// selects the system font.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, WM_SETFONT, WPARAM(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

HFONT CWnd::GetFont() const
{
    return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(
        ::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, LPARAM(hIcon)));
}

void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}
void CWnd::InvalidateRect(LPCRECT rect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, rect, bErase);
}
void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}
void CWnd::GetClientRect(LPRECT rect) const
{
    ::GetClientRect(m_hWnd, rect);
}
void CWnd::GetWindowRect(LPRECT rect) const
{
    ::GetWindowRect(m_hWnd, rect);
}
void CWnd::ScreenToClient(LPPOINT point) const
{
    ::ScreenToClient(m_hWnd, point);
}

// A RECT is laid out as two points. Mapping both in one call also lets the system keep left and
// right in order for a mirrored window.
void CWnd::ScreenToClient(LPRECT rect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::ClientToScreen(LPPOINT point) const
{
    ::ClientToScreen(m_hWnd, point);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // Null equals HWND_TOP, so a caller that wants the stacking order unchanged must pass
    // SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    // With a callback, DispatchMessage calls it directly and OnTimer does not run.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}
BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::ShowWindow(int nCmdShow)
{
    // The result tells whether the window was visible before, not whether the call succeeded.
    return ::ShowWindow(m_hWnd, nCmdShow);
}
BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::OpenClipboard()
{
    return ::OpenClipboard(m_hWnd);
}

// This and the handlers below ignore their arguments and replay the current message, so they make
// sense only while that message is being handled.
void CWnd::OnPaint()
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return BOOL(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return BOOL(Default());
}
