#pragma once
// Message maps: static tables of entries, one per window class, chained to the
// base class's table. Each entry holds the message, the notification code, the
// control-id range and a small dispatch function: a capture-less lambda that cracks
// WPARAM/LPARAM and calls the member handler with its natural arguments, so the
// handler's signature is checked at compile time.
//
//   class CMyDlg : public CDialog { ... DECLARE_MESSAGE_MAP() };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//       ON_WM_PAINT()
//       ON_BN_CLICKED(IDC_SHOW, &CMyDlg::OnBnClickedShow)
//   END_MESSAGE_MAP()

#include <windows.h>
#include "framework/core/types.h"
#include "framework/win/gdi.h"

class CCmdTarget;
class CWnd;

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;    // notification code (WM_COMMAND, WM_NOTIFY), else 0
    UINT nID;      // first control id
    UINT nLastID;  // last control id
    LRESULT (*pfn)(CCmdTarget* self, WPARAM wParam, LPARAM lParam);
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;  // ends with an entry whose pfn is null
};

// Messages reflected from a parent back to the child control are looked up as
// LUMBRACK_WM_REFLECT_BASE + message. Never sent as real window messages.
constexpr UINT LUMBRACK_WM_REFLECT_BASE = 0xBC00;
// The generic colour message: every WM_CTLCOLOR* kind is reflected under this one.
constexpr UINT LUMBRACK_WM_CTLCOLOR = 0x0019;
// nCode of ON_COMMAND entries: matches code 0 (menu, button) and 1 (accelerator).
constexpr UINT LUMBRACK_CODE_COMMAND = 0xFFFFFFFFu;

// The help command routed to the application's standard help handler.
#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CObject {
public:
    virtual ~CObject() = default;
};

class CCmdTarget : public CObject {
public:
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();

    // Finds the entry of this object's map chain that handles the message; null if none.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
    // Runs the handler of WM_COMMAND (code, id) if the map chain has one.
    BOOL OnCmdMsg(UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
};

// The map macros keep their hand-aligned continuation columns.
// clang-format off
#define DECLARE_MESSAGE_MAP()                                   \
public:                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();               \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                           \
        using ThisClass [[maybe_unused]] = theClass;                            \
        typedef baseClass TheBaseClass;                                         \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                       \
            { 0, 0, 0, 0, nullptr } };                                          \
        static const AFX_MSGMAP messageMap = { &TheBaseClass::GetThisMessageMap, messageEntries }; \
        return &messageMap;                                                     \
    }

// Helpers used by the entry macros. The entries are expanded in the maps of window
// classes, where CWnd (framework/win/wnd.h) is a complete type.
#define LUMBRACK_SELF static_cast<ThisClass*>(self)
#define LUMBRACK_POINT(lp) CPoint(int(short(LOWORD(lp))), int(short(HIWORD(lp))))

#define ON_WM_PAINT()                                                           \
    { WM_PAINT, 0, 0, 0, [](CCmdTarget* self, WPARAM, LPARAM) -> LRESULT {      \
        LUMBRACK_SELF->OnPaint(); return 0; } },

#define ON_WM_SYSCOMMAND()                                                      \
    { WM_SYSCOMMAND, 0, 0, 0, [](CCmdTarget* self, WPARAM w, LPARAM l) -> LRESULT { \
        LUMBRACK_SELF->OnSysCommand(UINT(w), l); return 0; } },

#define ON_WM_QUERYDRAGICON()                                                   \
    { WM_QUERYDRAGICON, 0, 0, 0, [](CCmdTarget* self, WPARAM, LPARAM) -> LRESULT { \
        HCURSOR cursor = LUMBRACK_SELF->OnQueryDragIcon(); return LRESULT(cursor); } },

#define ON_WM_MOUSEMOVE()                                                       \
    { WM_MOUSEMOVE, 0, 0, 0, [](CCmdTarget* self, WPARAM w, LPARAM l) -> LRESULT { \
        LUMBRACK_SELF->OnMouseMove(UINT(w), LUMBRACK_POINT(l)); return 0; } },

#define ON_WM_LBUTTONDOWN()                                                     \
    { WM_LBUTTONDOWN, 0, 0, 0, [](CCmdTarget* self, WPARAM w, LPARAM l) -> LRESULT { \
        LUMBRACK_SELF->OnLButtonDown(UINT(w), LUMBRACK_POINT(l)); return 0; } },

#define ON_WM_SETCURSOR()                                                       \
    { WM_SETCURSOR, 0, 0, 0, [](CCmdTarget* self, WPARAM w, LPARAM l) -> LRESULT { \
        BOOL done = LUMBRACK_SELF->OnSetCursor(CWnd::FromHandle(HWND(w)),       \
                                               UINT(LOWORD(l)), UINT(HIWORD(l))); \
        return LRESULT(done); } },

#define ON_WM_SYSCOLORCHANGE()                                                  \
    { WM_SYSCOLORCHANGE, 0, 0, 0, [](CCmdTarget* self, WPARAM, LPARAM) -> LRESULT { \
        LUMBRACK_SELF->OnSysColorChange(); return 0; } },

#define ON_WM_TIMER()                                                           \
    { WM_TIMER, 0, 0, 0, [](CCmdTarget* self, WPARAM w, LPARAM) -> LRESULT {    \
        LUMBRACK_SELF->OnTimer(UINT_PTR(w)); return 0; } },

#define ON_WM_ERASEBKGND()                                                      \
    { WM_ERASEBKGND, 0, 0, 0, [](CCmdTarget* self, WPARAM w, LPARAM) -> LRESULT { \
        CDC dc(reinterpret_cast<HDC>(w));                                       \
        return LRESULT(LUMBRACK_SELF->OnEraseBkgnd(&dc)); } },

// void OnContextMenu(CWnd* pWnd, CPoint point): point in screen pixels; (-1, -1)
// when the keyboard asked for the menu (the menu key, Shift+F10).
#define ON_WM_CONTEXTMENU()                                                     \
    { WM_CONTEXTMENU, 0, 0, 0, [](CCmdTarget* self, WPARAM w, LPARAM l) -> LRESULT { \
        LUMBRACK_SELF->OnContextMenu(CWnd::FromHandle(HWND(w)), LUMBRACK_POINT(l)); return 0; } },

// LRESULT OnMessage(WPARAM, LPARAM): any message, uncracked (private messages,
// or system messages that have no entry macro of their own).
#define ON_MESSAGE(message, memberFxn)                                          \
    { UINT(message), 0, 0, 0, [](CCmdTarget* self, WPARAM w, LPARAM l) -> LRESULT { \
        return (LUMBRACK_SELF->*(memberFxn))(w, l); } },

#define ON_CONTROL(code, id, memberFxn)                                         \
    { WM_COMMAND, UINT(code), UINT(id), UINT(id),                               \
      [](CCmdTarget* self, WPARAM, LPARAM) -> LRESULT {                         \
        (LUMBRACK_SELF->*(memberFxn))(); return 0; } },

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)

#define ON_COMMAND(id, memberFxn)                                               \
    { WM_COMMAND, LUMBRACK_CODE_COMMAND, UINT(id), UINT(id),                    \
      [](CCmdTarget* self, WPARAM, LPARAM) -> LRESULT {                         \
        (LUMBRACK_SELF->*(memberFxn))(); return 0; } },

#define ON_NOTIFY(code, id, memberFxn)                                          \
    { WM_NOTIFY, UINT(code), UINT(id), UINT(id),                                \
      [](CCmdTarget* self, WPARAM, LPARAM l) -> LRESULT {                       \
        LRESULT result = 0;                                                     \
        (LUMBRACK_SELF->*(memberFxn))(reinterpret_cast<NMHDR*>(l), &result);    \
        return result; } },

// Reflected entries: the parent offers the message to the child control first.
#define ON_CONTROL_REFLECT(code, memberFxn)                                     \
    { LUMBRACK_WM_REFLECT_BASE + WM_COMMAND, UINT(code), 0, 0,                  \
      [](CCmdTarget* self, WPARAM, LPARAM) -> LRESULT {                         \
        (LUMBRACK_SELF->*(memberFxn))(); return 0; } },

// HBRUSH CtlColor(CDC* pDC, UINT nCtlColor); a null brush means "not handled".
// The reflecting parent passes the colour kind (CTLCOLOR_*) in lParam.
#define ON_WM_CTLCOLOR_REFLECT()                                                \
    { LUMBRACK_WM_REFLECT_BASE + LUMBRACK_WM_CTLCOLOR, 0, 0, 0,                 \
      [](CCmdTarget* self, WPARAM w, LPARAM l) -> LRESULT {                     \
        CDC dc(reinterpret_cast<HDC>(w));                                       \
        return LRESULT(LUMBRACK_SELF->CtlColor(&dc, UINT(l))); } },
// clang-format on
