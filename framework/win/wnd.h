#pragma once
// CWnd: a window handle bound to an object whose message map handles its messages.
//
// Binding: the window is entered in the program's own handle-to-object map at the
// first message that carries the object (WM_INITDIALOG for dialogs) or when a
// control is attached or subclassed; one object per window. WM_NCDESTROY unbinds it
// again (m_hWnd becomes null), and so does the object's end. The map belongs to the
// user-interface thread, like the windows' messages.

#include <windows.h>
#include "framework/core/cstring.h"
#include "framework/win/gdi.h"
#include "framework/win/msgmap.h"

class CWnd;

// What DoDataExchange works with: the dialog and the direction of the exchange.
// Here rather than with DDX_Control (dialog.h) because every window's UpdateData
// makes one.
class CDataExchange {
public:
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
    {}
};

// The application object's part in the dispatch of every window. The application
// module lies above this one, so it installs these hooks (LumbrackSetAppHooks)
// when an application object is made; without them windows work alone.
struct LumbrackAppHooks {
    // A WM_COMMAND that the window's own map chain did not handle is offered to the
    // application's map; TRUE when it handled it (*pResult then holds its result).
    BOOL (*pfnRouteCommand)(UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Called once WM_NCDESTROY has unbound the window, before PostNcDestroy: the end
    // of the application's main window ends its message loop.
    void (*pfnWindowDestroyed)(CWnd* pWnd);
};
// Installs the hooks (null: none). The hooks object must outlive its use.
void LumbrackSetAppHooks(const LumbrackAppHooks* hooks);

class CWnd : public CCmdTarget {
public:
    HWND m_hWnd = nullptr;

    CWnd();
    ~CWnd() override;  // destroys a still-live window bound to this object
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object bound to the window, or else a wrapper object that stays valid
    // while the window lives (null for a null handle).
    static CWnd* FromHandle(HWND hWnd);
    // The object bound to the window, or null.
    static CWnd* FromHandlePermanent(HWND hWnd);

    BOOL Attach(HWND hWnd);  // binds without changing the window procedure
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);  // Attach, PreSubclassWindow(), then our window procedure
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    virtual void PreSubclassWindow();
    virtual BOOL PreTranslateMessage(MSG* pMsg);  // FALSE: not eaten
    virtual BOOL DestroyWindow();
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Default processing of the message being handled now.
    LRESULT Default();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    void SetWindowText(LPCWSTR text);
    void GetWindowText(CString& text) const;
    CString GetWindowText() const;
    int GetWindowTextLength() const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    HFONT GetFont() const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL bErase = TRUE);
    void UpdateWindow();
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL OpenClipboard();

    // Default handlers that derived handlers may call; each runs Default().
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSysCommand(UINT nID, LPARAM lParam);
    BOOL OnEraseBkgnd(CDC* pDC);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

    // Dispatch: the map chain first, then default processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Runs the map entry for the message; FALSE when no entry handles it.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A parent offers a child's notification (WM_COMMAND, WM_CTLCOLOR*) to the child
    // through this; TRUE when the child's reflect entries handled it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The window procedure that was in place before ours (or null: DefWindowProc).
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // The framework's window procedure shared by every bound window.
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

protected:
    // Called when WM_NCDESTROY has unbound the window.
    virtual void PostNcDestroy();

    WNDPROC m_pfnSuper = nullptr;
    bool m_bTemporary = false;  // a FromHandle wrapper: never destroys its window
    friend struct CWndAccess;

private:
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage m_current{0, 0, 0};
    bool BindHandle(HWND hWnd);
};

// Offers WM_COMMAND and WM_CTLCOLOR* of a child to the child's reflect entries.
BOOL LumbrackReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
// PreTranslateMessage of msg->hwnd's object and of its parents' objects, up to and
// including `last` (or the top); TRUE as soon as one eats the message.
BOOL LumbrackPreTranslateChain(MSG* pMsg, HWND last);
