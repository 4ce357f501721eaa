// The program's entry point: runs the one application object.
#include "framework/win/app.h"

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    app->m_hInstance = hInstance;
    app->m_strAppName = AfxGetExeName();
    if (app->InitInstance()) return app->Run();
    return app->ExitInstance();
}
