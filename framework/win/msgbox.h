#pragma once
#include <windows.h>

// MessageBoxW owned by the thread's active window, captioned with the application
// name (the executable's name when there is no application object).
int AfxMessageBox(LPCWSTR text, UINT nType = MB_OK, UINT nIDHelp = 0);
