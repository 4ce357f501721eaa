#pragma once
// Device contexts of a window, released in their destructors: the painting one of
// WM_PAINT and the one of the client area. They live apart from gdi.h because they
// take a window object, while the window module (wnd.h) itself needs gdi.h.

#include <windows.h>
#include "framework/win/gdi.h"
#include "framework/win/wnd.h"

// BeginPaint / EndPaint for one WM_PAINT.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

private:
    HWND m_hWnd;
};

// GetDC / ReleaseDC of a window's client area.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};
