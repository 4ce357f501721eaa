/*
 * Turns method calls on list and tooltip controls into the window messages those controls
 * understand. The list methods fill a zeroed structure, set just the fields the message reads, and
 * return the control's answer. The tooltip methods share MakeToolInfo, so that adding a tool,
 * changing its text and reading it back name the tool in the same way. A tooltip has to be created
 * before tools are added and pointer messages relayed to it.
 */
#include "framework/win/controls.h"

#include <vector>

BEGIN_MESSAGE_MAP(CStatic, CWnd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CListCtrl, CWnd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CToolTipCtrl, CWnd)
END_MESSAGE_MAP()

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle)
{
    // A zero mask in wParam makes exStyle replace the whole extended style; bits missing from it
    // are switched off.
    return DWORD(::SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(exStyle)));
}

DWORD CListCtrl::GetExtendedStyle() const
{
    return DWORD(::SendMessageW(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

int CListCtrl::InsertColumn(int nCol, LPCWSTR heading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_TEXT;
    column.fmt = nFormat;
    column.pszText = const_cast<LPWSTR>(heading);
    // -1 means "not given": the mask bit stays off and the control uses its own default instead of
    // reading the field.
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return int(::SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, WPARAM(nCol), LPARAM(&column)));
}

int CListCtrl::InsertItem(int nItem, LPCWSTR text)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<LPWSTR>(text);
    return int(::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, LPARAM(&item)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCWSTR text)
{
    LVITEMW item = {};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPWSTR>(text);
    // The row travels in wParam, so iItem is left unset; the structure carries just the column and
    // the text.
    return BOOL(::SendMessageW(m_hWnd, LVM_SETITEMTEXTW, WPARAM(nItem), LPARAM(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // The control copies at most the buffer's size; grow until the text fits.
    for (int size = 256;; size *= 2) {
        std::vector<wchar_t> buffer(size_t(size), L'\0');
        LVITEMW item = {};
        item.iSubItem = nSubItem;
        item.pszText = buffer.data();
        item.cchTextMax = size;
        int length = int(::SendMessageW(m_hWnd, LVM_GETITEMTEXTW, WPARAM(nItem), LPARAM(&item)));
        // A text filling the buffer may have been cut: with size 256, a length of 255 leads to
        // another pass with 512. The doubling stops at 1 << 20 characters, where the text is
        // returned even if cut.
        if (length < size - 1 || size >= (1 << 20)) return CString(buffer.data(), length);
    }
}

int CListCtrl::GetItemCount() const
{
    return int(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}
BOOL CListCtrl::DeleteAllItems()
{
    return BOOL(::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0));
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    // The search starts after nItem, which is itself left out; -1 starts from the first row.
    return int(::SendMessageW(m_hWnd, LVM_GETNEXTITEM, WPARAM(nItem), MAKELPARAM(nFlags, 0)));
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEMW item = {};
    item.state = nState;
    item.stateMask = nMask;
    // Just the state bits set in nMask change. An nItem of -1 applies the change to every row.
    return BOOL(::SendMessageW(m_hWnd, LVM_SETITEMSTATE, WPARAM(nItem), LPARAM(&item)));
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    HWND hWnd =
        ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr,
                          ::GetModuleHandleW(nullptr), nullptr);
    if (!hWnd) return FALSE;
    // Subclassed so that the window's end unbinds this object.
    return SubclassWindow(hWnd);
}

static TTTOOLINFOW MakeToolInfo(CWnd* pWnd, UINT_PTR nIDTool, LPCWSTR text)
{
    TTTOOLINFOW info = {};
    // The size without the structure's last, newer field, which older versions of the common
    // controls library also accept; they refuse a larger one.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    // The window and the id together identify a tool, so UpdateTipText and GetText need the same
    // pair that AddTool was given.
    info.hwnd = pWnd ? pWnd->m_hWnd : nullptr;
    info.uId = nIDTool;
    info.hinst = ::GetModuleHandleW(nullptr);
    info.lpszText = const_cast<LPWSTR>(text);
    return info;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCWSTR text, LPCRECT rectTool, UINT_PTR nIDTool)
{
    TTTOOLINFOW info = MakeToolInfo(pWnd, nIDTool, text);
    if (rectTool) info.rect = *rectTool;
    return BOOL(::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, LPARAM(&info)));
}

void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOW info = MakeToolInfo(pWnd, nIDTool, text);
    ::SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, LPARAM(&info));
}

CString CToolTipCtrl::GetText(CWnd* pWnd, UINT_PTR nIDTool) const
{
    // The control writes into this buffer through lpszText. It starts zeroed, so it reads as an
    // empty text if nothing is written.
    std::vector<wchar_t> buffer(4096, L'\0');
    TTTOOLINFOW info = MakeToolInfo(pWnd, nIDTool, buffer.data());
    ::SendMessageW(m_hWnd, TTM_GETTEXTW, WPARAM(buffer.size()), LPARAM(&info));
    return CString(buffer.data());
}

void CToolTipCtrl::RelayEvent(MSG* pMsg)
{
    if (!m_hWnd || !pMsg) return;
    // Two ranges, since mouse messages over the client area and over the window frame are numbered
    // apart.
    bool pointer = (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST) ||
                   (pMsg->message >= WM_NCMOUSEMOVE && pMsg->message <= WM_NCMBUTTONDBLCLK);
    if (pointer) ::SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, LPARAM(pMsg));
}
