/*
 * Creates, deletes and reads a font, and measures text and fills rectangles on a device context.
 */
#include "framework/win/gdi.h"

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
    // Cleared, so that the destructor does not delete the font again.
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
    // Opaque output without text paints the rectangle in the background colour, so no brush is
    // needed.
    COLORREF old = ::SetBkColor(m_hDC, colour);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}
