#pragma once
// Dialogs from templates in the executable's resources, and attaching their controls
// through data exchange (CDataExchange itself is in wnd.h).

#include "framework/win/wnd.h"

// Attaches rControl to the dialog's control nIDC once: subclasses it (after the
// control's PreSubclassWindow). Later calls change nothing.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modal run in its own message loop; the EndDialog result, or -1 when the
    // template is missing or the dialog cannot be created.
    virtual INT_PTR DoModal();
    // Modeless creation (tests): 0 means the constructor's template.
    BOOL Create(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);

    virtual BOOL OnInitDialog();  // UpdateData(FALSE); TRUE
    virtual void OnOK();          // UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel();      // EndDialog(IDCANCEL)
    void EndDialog(int nResult);  // modal: ends the loop; modeless: records and hides
    int GetModalResult() const { return m_nModalResult; }
    BOOL MapDialogRect(LPRECT rect) const;
    void OnSysCommand(UINT nID, LPARAM lParam);

    UINT m_nIDHelp = 0;
    DECLARE_MESSAGE_MAP()

protected:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    int m_nModalResult = -1;
    bool m_bModal = false;
    bool m_bEnded = false;

    HWND CreateFromTemplate(UINT nIDTemplate, HWND hOwner);
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};
