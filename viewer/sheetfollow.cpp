// CLumbrackDlg following the shown sheet's files: the folder watch, the wait for the
// files to be quiet, and the re-show that keeps the user's place.
#include <algorithm>
#include <string>
#include <vector>

#include "model/listplace.h"
#include "viewer/lumbrackdlg.h"

namespace {

std::wstring ToWide(const CString& text)
{
    return std::wstring(text.GetString(), size_t(text.GetLength()));
}

// Where the folder part of `path` ends (its last separator); -1 when it has none.
int LastSeparator(const CString& path)
{
    int slash = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == L'\\' || path[i] == L'/') slash = i;
    return slash;
}

}  // namespace

void CLumbrackDlg::WatchShownSheet()
{
    try {
        const int slash = LastSeparator(m_strImagePath);
        if (slash < 0) {
            StopWatching();
            return;
        }
        const CString folder = m_strImagePath.Left(slash);
        // The sheet, the descriptor first looked for (NAME.plist, or the chosen
        // descriptor), the one the show read, and every name a descriptor beside
        // the sheet may have (one written there later is read by the next show).
        // Those in another folder are not followed.
        std::vector<std::wstring> names;
        std::vector<CString> paths = {m_strImagePath, m_strPlistPath, m_strDescriptorPath};
        int dot = -1;
        for (int i = slash + 1; i < m_strImagePath.GetLength(); ++i)
            if (m_strImagePath[i] == L'.') dot = i;
        const CString stem = dot > slash ? m_strImagePath.Left(dot) : m_strImagePath;
        for (const wchar_t* extension : kDescriptorExtensions) paths.push_back(stem + extension);
        for (const CString* path = paths.data(); path != paths.data() + paths.size(); ++path) {
            const int end = LastSeparator(*path);
            if (end == slash && path->Left(end).Compare(folder) == 0) {
                const std::wstring name = ToWide(path->Mid(end + 1));
                if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
            }
        }
        if (m_watch.Watches(ToWide(folder), names)) return;
        StopWatching();
        // A folder that cannot be watched leaves the sheet shown without following it.
        m_watch.Start(ToWide(folder), names, m_hWnd, kMsgSheetFilesChanged);
    } catch (...) {
        // Memory ran out making the names: the sheet is shown without being followed.
        StopWatching();
    }
}

void CLumbrackDlg::StopWatching()
{
    m_watch.Stop();
    if (m_hWnd) KillTimer(kReshowTimer);
}

LRESULT CLumbrackDlg::OnSheetFilesChanged(WPARAM, LPARAM)
{
    // A change posted before the watch ended is no longer wanted.
    if (!m_watch.IsWatching()) return 0;
    // Every change starts the quiet period again: a burst is shown once, after it.
    SetTimer(kReshowTimer, kReshowQuietMs);
    return 0;
}

void CLumbrackDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kReshowTimer) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    if (IsBusy()) return;  // the timer fires again: the re-show waits until it can run
    KillTimer(kReshowTimer);
    if (m_watch.IsWatching()) ReshowKeepingPlace();
}

bool CLumbrackDlg::IsBusy() const
{
    // A modal dialog (about, open-file, an export's progress) disables this window
    // while it runs; a menu runs between WM_ENTERMENULOOP and WM_EXITMENULOOP; a
    // drag (a scroll bar, a column edge) holds the capture.
    return m_bInMenu || !::IsWindowEnabled(m_hWnd) || ::GetCapture() != nullptr;
}

LRESULT CLumbrackDlg::OnEnterMenuLoop(WPARAM, LPARAM)
{
    m_bInMenu = true;
    return Default();
}

LRESULT CLumbrackDlg::OnExitMenuLoop(WPARAM, LPARAM)
{
    m_bInMenu = false;
    return Default();
}

LRESULT CLumbrackDlg::OnDestroy(WPARAM, LPARAM)
{
    m_previews.CloseAll();
    StopWatching();
    return Default();
}

void CLumbrackDlg::ReshowKeepingPlace()
{
    ListPlace old;
    bool placed = false;
    try {
        const int top = int(m_listCtrl.SendMessage(LVM_GETTOPINDEX));
        old = PlaceIn(m_view, m_listCtrl.GetNextItem(-1, LVNI_SELECTED), m_view.MarkedRow(), top);
        placed = true;
    } catch (...) {
        // Memory ran out copying the names: shown again from the top, nothing kept.
    }
    // The view stays where the user zoomed and panned it when the sheet kept its size.
    const SheetZoom zoom = m_view.Zoom();
    OnBnClickedShow();
    const CString fitLine = m_view.InfoLine(CString());
    if (m_view.KeepZoom(zoom)) {
        if (m_stInfo.GetWindowText().Compare(fitLine) == 0) ShowInfo(CString());
        const RECT shown = ZoomedSheet::Covered();
        InvalidateRect(&shown, FALSE);
    }
    if (!placed) return;
    const NewPlace place = PlaceAfterReshow(old, m_view);
    if (place.marked >= 0 && m_view.MarkRow(place.marked)) Invalidate(TRUE);
    if (place.selected >= 0)
        m_listCtrl.SetItemState(place.selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (place.top > 0) {
        // A report list scrolls by pixels, whole rows at a time.
        RECT row = {LVIR_BOUNDS, 0, 0, 0};
        if (m_listCtrl.SendMessage(LVM_GETITEMRECT, 0, LPARAM(&row))) {
            const int current = int(m_listCtrl.SendMessage(LVM_GETTOPINDEX));
            m_listCtrl.SendMessage(LVM_SCROLL, 0, LPARAM((place.top - current) * (row.bottom - row.top)));
        }
    }
}
