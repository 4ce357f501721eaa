#pragma once
// CProgressDlg: a small modal window for work done on another thread: a line of
// text, a progress bar and a "取消" button. The work reports its progress and its
// end from its own thread; the window (and the windows below it) go on drawing.
//
// The dialog starts the work once its window exists and ends only when the work
// says it has finished: "取消" (or Escape) asks the work to stop and waits for it.

#include <atomic>
#include <cstddef>
#include <functional>

#include "framework/win/afxwin.h"

class CProgressDlg : public CDialog {
public:
    // start: starts the work (false: it could not; the dialog then ends at once with
    // IDABORT). cancel: asks the work to stop; called at most once.
    CProgressDlg(CWnd* pParent, std::function<bool(CProgressDlg&)> start, std::function<void()> cancel);

    // From any thread: `done` of `total` steps are finished. Only the newest count is
    // shown: a report while the window has one still to show posts nothing more.
    void Report(size_t done, size_t total);
    // From any thread, once, as the work's last step: the dialog ends with IDOK.
    void Finish();

    bool CancelAsked() const { return m_cancelAsked; }

    BOOL OnInitDialog() override;
    void OnOK() override;      // Enter: nothing (only the work's end ends the dialog)
    void OnCancel() override;  // "取消", Escape: asks the work to stop
    LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnFinished(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void ShowCount();

    std::function<bool(CProgressDlg&)> m_start;
    std::function<void()> m_cancel;
    std::atomic<HWND> m_target{nullptr};  // where the work's reports are posted
    std::atomic<size_t> m_done{0};
    std::atomic<size_t> m_total{0};
    std::atomic<bool> m_reportPending{false};
    bool m_cancelAsked = false;
};
