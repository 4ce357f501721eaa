/*
 * Creates dialogs from resource templates and runs them modally or modeless. Both ways go through
 * CreateFromTemplate, which hands the object to DialogProc; there the window is bound to it and
 * OnInitDialog runs, all before the creation call returns. EndDialog records the result and sets a
 * flag that the loop in DoModal watches. The window is destroyed by DoModal or, for a modeless
 * dialog still open, by the destructor.
 */
#include "framework/win/dialog.h"

#include "framework/win/app.h"

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // A control already bound is left alone, as data exchange can run many times, in both
    // directions.
    if (rControl.m_hWnd != nullptr) return;
    HWND hItem = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC);
    ASSERT(hItem != nullptr);
    if (hItem) rControl.SubclassWindow(hItem);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog()
{
    // Destroys the window just when it is still bound to this object.
    if (m_hWnd && ::IsWindow(m_hWnd) && CWnd::FromHandlePermanent(m_hWnd) == this) ::DestroyWindow(m_hWnd);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    // Messages that arrive before WM_INITDIALOG also end here, while no object is bound yet.
    if (message != WM_INITDIALOG) return FALSE;  // everything else: the dialog manager's own processing
    CDialog* dlg = reinterpret_cast<CDialog*>(lParam);
    if (!dlg || !dlg->Attach(hWnd)) return TRUE;
    // From here on messages reach CWnd::WndProc first; m_pfnSuper keeps the window procedure it
    // replaces.
    dlg->m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc)));
    try {
        return dlg->OnInitDialog();
    } catch (...) {
        return TRUE;  // no exception leaves a dialog procedure (see CWnd::WindowProc)
    }
}

HWND CDialog::CreateFromTemplate(UINT nIDTemplate, HWND hOwner)
{
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    // FindResource falls back on any language the template exists in.
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(nIDTemplate), MAKEINTRESOURCEW(5) /*RT_DIALOG*/);
    if (!found) return nullptr;
    HGLOBAL loaded = ::LoadResource(module, found);
    auto* dlgTemplate = loaded ? static_cast<LPCDLGTEMPLATEW>(::LockResource(loaded)) : nullptr;
    if (!dlgTemplate) return nullptr;
    return ::CreateDialogIndirectParamW(module, dlgTemplate, hOwner, &CDialog::DialogProc,
                                        reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    if (nIDTemplate == 0) nIDTemplate = m_nIDTemplate;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    // The state is reset before creation, because OnInitDialog runs inside it and may already call
    // EndDialog.
    m_bModal = false;
    m_bEnded = false;
    m_nModalResult = -1;
    HWND hWnd = CreateFromTemplate(nIDTemplate, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
    return hWnd != nullptr;
}

INT_PTR CDialog::DoModal()
{
    HWND hOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!hOwner) {
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd && app->m_pMainWnd != this)
            hOwner = app->m_pMainWnd->m_hWnd;
        else
            hOwner = ::GetActiveWindow();
    }
    m_bModal = true;
    m_bEnded = false;
    m_nModalResult = -1;
    HWND hWnd = CreateFromTemplate(m_nIDTemplate, hOwner);
    if (!hWnd) {
        m_bModal = false;
        return -1;
    }
    bool ownerDisabled = false;
    // Just an enabled owner is disabled and later enabled again; one that an outer modal dialog
    // has disabled must stay so.
    if (hOwner && hOwner != hWnd && ::IsWindowEnabled(hOwner)) {
        ::EnableWindow(hOwner, FALSE);
        ownerDisabled = true;
    }
    // A dialog ended in OnInitDialog is never shown: the loop below is skipped and its result
    // returned.
    if (!m_bEnded) ::ShowWindow(hWnd, SW_SHOW);

    MSG msg;
    while (!m_bEnded && ::IsWindow(hWnd)) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // This loop has consumed WM_QUIT, so it is posted again with its exit code. The result
        // stays -1 unless EndDialog was called.
        if (got == 0) {
            ::PostQuitMessage(int(msg.wParam));  // for the outer loop
            break;
        }
        if (got == -1) break;
        if (LumbrackPreTranslateChain(&msg, hWnd)) continue;
        if (::IsDialogMessageW(hWnd, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }

    // Comes before the dialog is destroyed: with the owner still disabled, the system would
    // activate some other window.
    if (ownerDisabled) ::EnableWindow(hOwner, TRUE);
    if (hOwner && ::GetActiveWindow() == hWnd) ::SetActiveWindow(hOwner);
    if (::IsWindow(hWnd)) ::DestroyWindow(hWnd);
    m_bModal = false;
    return m_nModalResult;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When the data exchange fails, the dialog stays open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bEnded = true;
    if (!m_hWnd) return;
    if (m_bModal)
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wakes the modal loop
    else
        ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL CDialog::MapDialogRect(LPRECT rect) const
{
    return ::MapDialogRect(m_hWnd, rect);
}

void CDialog::OnSysCommand(UINT, LPARAM)
{
    Default();
}
