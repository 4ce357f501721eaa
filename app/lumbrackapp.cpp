#include "app/lumbrackapp.h"

// GDI+ needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <gdiplus.h>

#include "app/commandline.h"
#include "viewer/lumbrackdlg.h"

BEGIN_MESSAGE_MAP(CLumbrackApp, CWinAppEx)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CLumbrackApp::CLumbrackApp() : CWinAppEx(TRUE) {}

// The one application object; the entry point finds it as the current application.
CLumbrackApp theApp;

BOOL CLumbrackApp::InitInstance()
{
    INITCOMMONCONTROLSEX InitCtrls;
    InitCtrls.dwSize = sizeof(InitCtrls);
    InitCtrls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&InitCtrls);

    Gdiplus::GdiplusStartupInput gdiplusStartupInput;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplusStartupInput, nullptr);

    CWinAppEx::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");

    CLumbrackDlg dlg;
    const CString startupFile = StartupFileFromCommandLine(GetCommandLineW());
    if (!startupFile.IsEmpty()) dlg.SetStartupFile(startupFile);
    m_pMainWnd = &dlg;
    const INT_PTR nResponse = dlg.DoModal();
    (void)nResponse;  // OK, Cancel and failure all end the program alike
    // A window that was created clears the pointer as it is destroyed; one that
    // could not be created never did, and dlg is gone once this returns.
    if (m_pMainWnd == &dlg) m_pMainWnd = nullptr;
    return FALSE;
}

int CLumbrackApp::ExitInstance()
{
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
    return CWinAppEx::ExitInstance();
}
