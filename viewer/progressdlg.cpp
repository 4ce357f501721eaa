#include "viewer/progressdlg.h"

#include <string>

#include "res/resource.h"

namespace {

// Posted by the work's thread to the dialog.
constexpr UINT kProgressMessage = WM_APP + 1;  // a newer count is there to show
constexpr UINT kFinishedMessage = WM_APP + 2;  // the work has ended

}  // namespace

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
    ON_MESSAGE(kProgressMessage, &CProgressDlg::OnProgress)
    ON_MESSAGE(kFinishedMessage, &CProgressDlg::OnFinished)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(CWnd* pParent, std::function<bool(CProgressDlg&)> start,
                           std::function<void()> cancel)
    : CDialog(IDD_PROGRESS, pParent), m_start(std::move(start)), m_cancel(std::move(cancel))
{}

BOOL CProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_target.store(m_hWnd);
    ShowCount();
    bool started = false;
    try {
        started = m_start && m_start(*this);
    } catch (...) {
        // Memory ran out handing the work its copies: nothing runs, nothing will
        // end the dialog but this.
    }
    if (!started) EndDialog(IDABORT);
    return TRUE;
}

void CProgressDlg::Report(size_t done, size_t total)
{
    m_done.store(done);
    m_total.store(total);
    if (m_reportPending.exchange(true)) return;
    if (!::PostMessageW(m_target.load(), kProgressMessage, 0, 0)) m_reportPending.store(false);
}

void CProgressDlg::Finish()
{
    ::PostMessageW(m_target.load(), kFinishedMessage, 0, 0);
}

LRESULT CProgressDlg::OnProgress(WPARAM, LPARAM)
{
    m_reportPending.store(false);
    ShowCount();
    return 0;
}

LRESULT CProgressDlg::OnFinished(WPARAM, LPARAM)
{
    m_reportPending.store(false);
    ShowCount();
    EndDialog(IDOK);
    return 0;
}

void CProgressDlg::ShowCount()
{
    const size_t done = m_done.load(), total = m_total.load();
    // The bar's range is an int: counts are scaled to thousandths.
    const int permille = total ? int(done * 1000 / total) : 0;
    ::SendDlgItemMessageW(m_hWnd, IDC_PROGRESS_BAR, PBM_SETRANGE32, 0, 1000);
    ::SendDlgItemMessageW(m_hWnd, IDC_PROGRESS_BAR, PBM_SETPOS, WPARAM(permille), 0);
    if (m_cancelAsked) return;  // the text says the cancel is under way
    const std::wstring text = total ? L"正在导出… " + std::to_wstring(done) + L" / " + std::to_wstring(total)
                                    : std::wstring(L"正在读取图像…");
    ::SetDlgItemTextW(m_hWnd, IDC_PROGRESS_TEXT, text.c_str());
}

void CProgressDlg::OnOK() {}

void CProgressDlg::OnCancel()
{
    if (m_cancelAsked) return;
    m_cancelAsked = true;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
    ::SetDlgItemTextW(m_hWnd, IDC_PROGRESS_TEXT, L"正在取消…");
    if (m_cancel) m_cancel();
}
