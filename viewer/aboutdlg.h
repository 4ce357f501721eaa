#pragma once
// CAboutDlg: the About box (template IDD_ABOUTBOX). Its OK button, Enter and Escape
// close it through the dialog's default OK and Cancel handling.

#include "framework/win/afxwin.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
