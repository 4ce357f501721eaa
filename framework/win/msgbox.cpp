/*
 * Shows a message box, using the application's main window as owner when the calling thread has no
 * active window.
 */
#include "framework/win/msgbox.h"

#include "framework/win/app.h"

int AfxMessageBox(LPCWSTR text, UINT nType, UINT /*nIDHelp: no help file*/)
{
    CWinApp* app = AfxGetApp();
    CString caption = app ? app->m_strAppName : AfxGetExeName();
    HWND owner = ::GetActiveWindow();
    if (!owner && app && app->m_pMainWnd) owner = app->m_pMainWnd->m_hWnd;
    return ::MessageBoxW(owner, text, caption, nType);
}
