#pragma once
// CLumbrackApp: the application. Its start-up prepares the common controls and
// GDI+, runs the main window modally and returns FALSE, so no message loop follows;
// ExitInstance then shuts GDI+ down.

#include "framework/win/afxwin.h"

class CLumbrackApp : public CWinAppEx {
public:
    CLumbrackApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    ULONG_PTR m_gdiplusToken;

    DECLARE_MESSAGE_MAP()
};
