#include "framework/win/gdi.h"

#include "framework/win/wnd.h"

BOOL CFont::CreateFontIndirect(const LOGFONTW* lf)
{
    DeleteObject();
    m_hObject = ::CreateFontIndirectW(lf);
    return m_hObject != nullptr;
}

BOOL CFont::DeleteObject()
{
    if (!m_hObject) return FALSE;
    BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
}

int CFont::GetLogFont(LOGFONTW* lf) const
{
    return m_hObject ? ::GetObjectW(m_hObject, sizeof(LOGFONTW), lf) : 0;
}

CSize CDC::GetTextExtent(const CString& text) const
{
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(m_hDC, text, text.GetLength(), &size);
    return CSize(size.cx, size.cy);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour)
{
    COLORREF old = ::SetBkColor(m_hDC, colour);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd)
{
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    m_hDC = ::GetDC(m_hWnd);
}

CClientDC::~CClientDC()
{
    if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
}
