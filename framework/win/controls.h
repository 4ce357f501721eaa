#pragma once
// Wrappers of system controls: each method is one message to the control.

#include <windows.h>
#include <commctrl.h>
#include "framework/win/wnd.h"

class CStatic : public CWnd {
public:
    DECLARE_MESSAGE_MAP()
};

class CListCtrl : public CWnd {
public:
    DWORD SetExtendedStyle(DWORD exStyle);  // returns the previous extended style
    DWORD GetExtendedStyle() const;
    int InsertColumn(int nCol, LPCWSTR heading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    int InsertItem(int nItem, LPCWSTR text);
    BOOL SetItemText(int nItem, int nSubItem, LPCWSTR text);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemCount() const;
    BOOL DeleteAllItems();
    int GetNextItem(int nItem, int nFlags) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    // The number of rows of an owner-data list (LVS_OWNERDATA); dwFlags: LVSICF_*.
    BOOL SetItemCountEx(int nItems, DWORD dwFlags = LVSICF_NOINVALIDATEALL)
    {
        return BOOL(::SendMessageW(m_hWnd, LVM_SETITEMCOUNT, WPARAM(nItems), LPARAM(dwFlags)));
    }
    DECLARE_MESSAGE_MAP()
};

class CToolTipCtrl : public CWnd {
public:
    // A TOOLTIPS_CLASS popup owned by pParentWnd.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    BOOL AddTool(CWnd* pWnd, LPCWSTR text, LPCRECT rectTool, UINT_PTR nIDTool);
    void UpdateTipText(LPCWSTR text, CWnd* pWnd, UINT_PTR nIDTool);
    CString GetText(CWnd* pWnd, UINT_PTR nIDTool) const;  // TTM_GETTEXT
    void RelayEvent(MSG* pMsg);                           // pointer messages only
    DECLARE_MESSAGE_MAP()
};
