#pragma once
// Geometry values and scoped GDI objects. Each scoped type releases what it holds
// in its destructor; none can be copied.

#include <windows.h>
#include "framework/core/cstring.h"

struct CPoint : POINT {
    CPoint()
    {
        x = 0;
        y = 0;
    }
    CPoint(int initX, int initY)
    {
        x = initX;
        y = initY;
    }
};

struct CSize : SIZE {
    CSize()
    {
        cx = 0;
        cy = 0;
    }
    CSize(int initCx, int initCy)
    {
        cx = initCx;
        cy = initCy;
    }
};

struct CRect : RECT {
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    // Left and top edges belong to the rectangle, right and bottom do not.
    BOOL PtInRect(POINT pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }
};

class CFont {
public:
    HFONT m_hObject = nullptr;
    CFont() = default;
    ~CFont() { DeleteObject(); }
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    BOOL CreateFontIndirect(const LOGFONTW* lf);  // replaces (and deletes) a font held before
    BOOL DeleteObject();
    int GetLogFont(LOGFONTW* lf) const;  // bytes written, 0 without a font
    HFONT GetSafeHandle() const { return m_hObject; }
    operator HFONT() const { return m_hObject; }
};

class CPen {
public:
    HPEN m_hObject;
    CPen(int style, int width, COLORREF colour) : m_hObject(::CreatePen(style, width, colour)) {}
    ~CPen()
    {
        if (m_hObject) ::DeleteObject(m_hObject);
    }
    CPen(const CPen&) = delete;
    CPen& operator=(const CPen&) = delete;
    operator HPEN() const { return m_hObject; }
};

// A device context that it does not own: wraps a handle given by the system.
class CDC {
public:
    HDC m_hDC;
    explicit CDC(HDC hdc = nullptr) : m_hDC(hdc) {}
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    COLORREF SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
    COLORREF SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    CSize GetTextExtent(const CString& text) const;
    void FillSolidRect(LPCRECT rect, COLORREF colour);
    BOOL MoveTo(int x, int y) { return ::MoveToEx(m_hDC, x, y, nullptr); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    HGDIOBJ SelectObject(CFont* font) { return ::SelectObject(m_hDC, font ? font->m_hObject : nullptr); }
    HGDIOBJ SelectStockObject(int index) { return ::SelectObject(m_hDC, ::GetStockObject(index)); }
};

// Selects an object into a device context and puts the previous one back.
class CSelectObject {
public:
    CSelectObject(CDC& dc, HGDIOBJ object) : m_hDC(dc.m_hDC), m_hOld(::SelectObject(dc.m_hDC, object)) {}
    CSelectObject(HDC hdc, HGDIOBJ object) : m_hDC(hdc), m_hOld(::SelectObject(hdc, object)) {}
    ~CSelectObject()
    {
        if (m_hOld) ::SelectObject(m_hDC, m_hOld);
    }
    CSelectObject(const CSelectObject&) = delete;
    CSelectObject& operator=(const CSelectObject&) = delete;

private:
    HDC m_hDC;
    HGDIOBJ m_hOld;
};
