#pragma once
// The application object: one at a time, found by the entry point.

#include "framework/win/wnd.h"

class CWinApp : public CCmdTarget {
public:
    CWinApp();  // becomes the current application
    ~CWinApp() override;

    virtual BOOL InitInstance();  // TRUE
    virtual int ExitInstance();   // 0: the process exit code
    virtual int Run();            // message loop until WM_QUIT, then ExitInstance()

    void SetRegistryKey(LPCWSTR key);  // stored only; nothing is written
    CString GetRegistryKey() const { return m_strRegistryKey; }
    HICON LoadIcon(UINT nIDResource) const;
    void OnHelp();  // the standard help handler: there is no help to show

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    CString m_strAppName;  // the executable's file name without its extension

    DECLARE_MESSAGE_MAP()

private:
    CString m_strRegistryKey;
};

class CWinAppEx : public CWinApp {
public:
    explicit CWinAppEx(BOOL bResourceSmartUpdate = FALSE) : m_bResourceSmartUpdate(bResourceSmartUpdate) {}
    BOOL m_bResourceSmartUpdate;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
CString AfxGetExeName();  // the executable's file name without folder and extension
void AfxEnableControlContainer(void* pManager = nullptr);  // no ActiveX hosting: nothing
