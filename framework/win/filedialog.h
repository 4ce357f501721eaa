#pragma once
// The open-file and save-file dialogs: the item-based dialog, or the classic one
// when that is not available (or bVistaStyle is FALSE). Filter in
// "name|pattern|name|pattern||" form. And the folder picker (item-based only).

#include <windows.h>
#include <commdlg.h>
#include "framework/core/cstring.h"

class CWnd;

class CFileDialog {
public:
    CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    virtual ~CFileDialog() = default;

    virtual INT_PTR DoModal();  // IDOK or IDCANCEL
    CString GetPathName() const { return m_strPath; }
    CString GetFileName() const;  // the chosen path without its folder

protected:
    bool m_bPickFolders = false;  // the folder picker: FOS_PICKFOLDERS, no classic fallback

private:
    BOOL m_bOpen;
    CString m_strDefExt, m_strFileName, m_strFilter;
    DWORD m_dwFlags;
    CWnd* m_pParentWnd;
    BOOL m_bVistaStyle;
    CString m_strPath;

    HWND Owner() const;
    int ShowItemDialog(bool* pAvailable);  // IDOK / IDCANCEL; *pAvailable FALSE when it can't be made
    int ShowClassicDialog();
};

// The item-based open dialog choosing a folder. DoModal: IDOK or IDCANCEL (also
// when the item-based dialog is not available).
class CFolderPickerDialog : public CFileDialog {
public:
    explicit CFolderPickerDialog(LPCWSTR lpszFolder = nullptr, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr,
                                 DWORD dwSize = 0);
    CString GetFolderPath() const { return GetPathName(); }
};
