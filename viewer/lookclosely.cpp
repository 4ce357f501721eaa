// CLumbrackDlg looking closely: zooming and panning the sheet area, finding a
// sprite by name with the system's Find dialog, and files dropped on the window.
#include "viewer/lumbrackdlg.h"

#include <shellapi.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/utf8.h"

namespace {

CString LowerCase(const CString& text)
{
    CString lower;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        lower += (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c;
    }
    return lower;
}

// The extension of a path's last part, with its dot, in lower case; empty when none.
CString ExtensionOf(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i) {
        const wchar_t c = path[i];
        if (c == L'\\' || c == L'/') break;
        if (c == L'.') return LowerCase(path.Mid(i));
    }
    return CString();
}

bool IsPng(const CString& path)
{
    return ExtensionOf(path).Compare(L".png") == 0;
}

CString FileNameOf(const CString& path)
{
    int slash = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == L'\\' || path[i] == L'/') slash = i;
    return path.Mid(slash + 1);
}

// The screen point a wheel message carries.
POINT WheelPoint(LPARAM lParam)
{
    return POINT{int(short(LOWORD(lParam))), int(short(HIWORD(lParam)))};
}

bool KeyDown(int key)
{
    return ::GetKeyState(key) < 0;
}

}  // namespace

BOOL CLumbrackDlg::PreTranslateMessage(MSG* pMsg)
{
    const HWND target = pMsg->hwnd;
    // The Find dialog is modeless inside this window's modal loop: its keys (Tab,
    // Enter, Escape) work only when the dialog manager sees its messages.
    if (m_hFindDlg && (target == m_hFindDlg || ::IsChild(m_hFindDlg, target))) {
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F3) {
            FindNext(!KeyDown(VK_SHIFT));
            return TRUE;
        }
        return ::IsDialogMessageW(m_hFindDlg, pMsg);
    }
    if (target != m_hWnd && !::IsChild(m_hWnd, target)) return CDialog::PreTranslateMessage(pMsg);

    if (pMsg->message == WM_MOUSEWHEEL) {
        if (RouteWheel(target, GET_WHEEL_DELTA_WPARAM(pMsg->wParam), WheelPoint(pMsg->lParam))) return TRUE;
    } else if (pMsg->message == WM_KEYDOWN) {
        const bool ctrl = KeyDown(VK_CONTROL), alt = KeyDown(VK_MENU);
        const bool shown = m_view.Zoom().HasSheet() && !m_strImagePath.IsEmpty();
        const bool wasFit = m_view.IsFit();
        if (ctrl && !alt) {
            switch (pMsg->wParam) {
                case 'F':
                    OpenFind();
                    return TRUE;
                case VK_OEM_PLUS:
                case VK_ADD:
                    if (!shown) break;
                    if (m_view.ZoomStepAtCentre(true)) ZoomChanged(wasFit);
                    return TRUE;
                case VK_OEM_MINUS:
                case VK_SUBTRACT:
                    if (!shown) break;
                    if (m_view.ZoomStepAtCentre(false)) ZoomChanged(wasFit);
                    return TRUE;
                case '0':
                case VK_NUMPAD0:
                    if (!shown) break;
                    if (m_view.ZoomToFit()) ZoomChanged(wasFit);
                    return TRUE;
                case '1':
                case VK_NUMPAD1:
                    if (!shown) break;
                    if (m_view.ZoomTo(1.0, kAreaLeft + kAreaWidth / 2, kAreaTop + kAreaHeight / 2))
                        ZoomChanged(wasFit);
                    return TRUE;
                default:
                    break;
            }
        } else if (!ctrl && !alt && pMsg->wParam == VK_F3) {
            FindNext(!KeyDown(VK_SHIFT));
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CLumbrackDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    static const UINT findMessage = ::RegisterWindowMessageW(FINDMSGSTRINGW);
    if (findMessage != 0 && message == findMessage && lParam)
        return OnFindMessage(*reinterpret_cast<const FINDREPLACEW*>(lParam));
    return CDialog::WindowProc(message, wParam, lParam);
}

bool CLumbrackDlg::RouteWheel(HWND target, int delta, POINT at)
{
    POINT client = at;
    ScreenToClient(&client);
    if (SheetZoom::InArea(client.x, client.y) && m_view.Zoom().HasSheet() && !m_strImagePath.IsEmpty()) {
        // Whole notches step the ladder; a fine wheel's smaller movements add up.
        if ((delta > 0) != (m_wheelRest > 0)) m_wheelRest = 0;
        m_wheelRest += delta;
        const bool wasFit = m_view.IsFit();
        bool changed = false;
        for (; m_wheelRest >= WHEEL_DELTA; m_wheelRest -= WHEEL_DELTA)
            changed = m_view.ZoomStep(true, client.x, client.y) || changed;
        for (; m_wheelRest <= -WHEEL_DELTA; m_wheelRest += WHEEL_DELTA)
            changed = m_view.ZoomStep(false, client.x, client.y) || changed;
        if (changed) ZoomChanged(wasFit);
        return true;
    }
    // Over the list, the list scrolls, whichever control the system gave the wheel to.
    RECT list;
    ::GetWindowRect(m_listCtrl.m_hWnd, &list);
    if (target != m_listCtrl.m_hWnd && ::PtInRect(&list, at)) {
        const WPARAM keys = (KeyDown(VK_CONTROL) ? MK_CONTROL : 0) | (KeyDown(VK_SHIFT) ? MK_SHIFT : 0);
        ::SendMessageW(m_listCtrl.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(keys, WORD(short(delta))),
                       MAKELPARAM(at.x, at.y));
        return true;
    }
    return false;
}

void CLumbrackDlg::ZoomChanged(bool wasFit)
{
    // A zoomed view covers the area and its ring with its own background; only the
    // way back to the fit view needs the erase around the smaller sheet.
    const RECT covered = ZoomedSheet::Covered();
    InvalidateRect(&covered, m_view.IsFit() && !wasFit);
    ShowInfo(CString());
    UpdateWindow();
}

LRESULT CLumbrackDlg::OnMouseWheelMsg(WPARAM wParam, LPARAM lParam)
{
    if (RouteWheel(m_hWnd, GET_WHEEL_DELTA_WPARAM(wParam), WheelPoint(lParam))) return 0;
    return Default();
}

bool CLumbrackDlg::BeginPan(UINT button, CPoint point)
{
    if (m_panButton || m_view.IsFit() || !SheetZoom::InArea(point.x, point.y)) return false;
    m_panButton = button;
    m_panned = false;
    m_panFrom = point;
    m_panLast = point;
    ::SetCapture(m_hWnd);
    return true;
}

bool CLumbrackDlg::PanTo(CPoint point)
{
    if (!m_panButton) return false;
    if (!m_panned) {
        // A press that stays within the drag distance is still a click.
        if (std::abs(point.x - m_panFrom.x) <= ::GetSystemMetrics(SM_CXDRAG) &&
            std::abs(point.y - m_panFrom.y) <= ::GetSystemMetrics(SM_CYDRAG))
            return true;
        m_panned = true;
    }
    const int dx = point.x - m_panLast.x, dy = point.y - m_panLast.y;
    m_panLast = point;
    if (m_view.Pan(dx, dy)) {
        const RECT covered = ZoomedSheet::Covered();
        InvalidateRect(&covered, FALSE);
        UpdateWindow();
    }
    return true;
}

bool CLumbrackDlg::EndPan()
{
    if (!m_panButton) return false;
    const bool panned = m_panned;
    m_panButton = 0;
    m_panned = false;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    return panned;
}

LRESULT CLumbrackDlg::OnMButtonDownMsg(WPARAM, LPARAM lParam)
{
    // The middle button pans from the first move.
    if (BeginPan(MK_MBUTTON, LUMBRACK_POINT(lParam))) m_panned = true;
    return 0;
}

LRESULT CLumbrackDlg::OnMButtonUpMsg(WPARAM, LPARAM)
{
    if (m_panButton == MK_MBUTTON) EndPan();
    return 0;
}

LRESULT CLumbrackDlg::OnRButtonDownMsg(WPARAM, LPARAM lParam)
{
    BeginPan(MK_RBUTTON, LUMBRACK_POINT(lParam));
    return Default();
}

LRESULT CLumbrackDlg::OnRButtonUpMsg(WPARAM, LPARAM)
{
    // A right drag that panned is no click: no sprite menu. Otherwise the release
    // goes on as usual, and the system asks for the menu (WM_CONTEXTMENU).
    if (m_panButton == MK_RBUTTON && EndPan()) return 0;
    return Default();
}

LRESULT CLumbrackDlg::OnCaptureChangedMsg(WPARAM, LPARAM lParam)
{
    // Another window took the pointer (a menu, a dialog): the pan ends there.
    if (HWND(lParam) != m_hWnd) {
        m_panButton = 0;
        m_panned = false;
    }
    return Default();
}

void CLumbrackDlg::OpenFind()
{
    if (m_hFindDlg) {
        ::SetActiveWindow(m_hFindDlg);
        return;
    }
    if (m_find.lStructSize == 0) m_find.Flags = FR_DOWN;
    m_find.lStructSize = sizeof m_find;
    m_find.hwndOwner = m_hWnd;
    m_find.lpstrFindWhat = m_findWhat;
    m_find.wFindWhatLen = WORD(std::size(m_findWhat));
    // The direction and case of the last search stay; whole words mean nothing here.
    m_find.Flags = (m_find.Flags & (FR_DOWN | FR_MATCHCASE)) | FR_HIDEWHOLEWORD;
    m_hFindDlg = ::FindTextW(&m_find);
}

LRESULT CLumbrackDlg::OnFindMessage(const FINDREPLACEW& find)
{
    if (find.Flags & FR_DIALOGTERM) {
        m_hFindDlg = nullptr;
        return 0;
    }
    if (find.Flags & FR_FINDNEXT) FindNext((find.Flags & FR_DOWN) != 0);
    return 0;
}

void CLumbrackDlg::FindNext(bool down)
{
    if (m_findWhat[0] == L'\0') {
        OpenFind();  // nothing searched for yet
        return;
    }
    try {
        const CString text = m_findWhat;
        const bool matchCase = (m_find.Flags & FR_MATCHCASE) != 0;
        const int from = m_listCtrl.GetNextItem(-1, LVNI_SELECTED);
        const FindResult found = m_view.Find(EncodeUtf8(text), from, down, matchCase);
        if (found.row < 0) {
            ::MessageBeep(MB_OK);
            ShowInfo(CString(L"找不到“") + text + L"”");
            return;
        }
        if (found.wrapped) ::MessageBeep(MB_OK);
        // The row selected until now is let go first: a single-selection list of
        // many rows (Wine's, measured) otherwise visits every row to deselect it.
        if (from >= 0 && from != found.row) m_listCtrl.SetItemState(from, 0, LVIS_SELECTED | LVIS_FOCUSED);
        m_listCtrl.SetItemState(found.row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_listCtrl.SendMessage(LVM_ENSUREVISIBLE, WPARAM(found.row), FALSE);
        MarkSelectedRow();
    } catch (...) {
        // Memory ran out making the texts: nothing is selected or said.
    }
}

LRESULT CLumbrackDlg::OnDropFilesMsg(WPARAM wParam, LPARAM)
{
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    CString chosen;
    try {
        // The first PNG or descriptor; when there is none, the first file.
        const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
            std::vector<wchar_t> name(size_t(length) + 1);
            if (::DragQueryFileW(drop, i, name.data(), length + 1) == 0) continue;
            const CString path(name.data());
            if (IsPng(path) || HasDescriptorExtension(path)) {
                chosen = path;
                break;
            }
            if (chosen.IsEmpty()) chosen = path;
        }
    } catch (...) {
        // Memory ran out reading the names: nothing is shown.
        chosen.Empty();
    }
    ::DragFinish(drop);
    if (chosen.IsEmpty()) return 0;
    ImportFile(FileNameOf(chosen), chosen);
    OnBnClickedShow();
    return 0;
}
