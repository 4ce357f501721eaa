#pragma once
// A test view of CHyperLink and a dialog that attaches one of its labels.

#include <functional>
#include "controls/hyperlink.h"
#include "tests/win/hyperlink/hlres.h"

class CTestLink : public CHyperLink {
public:
    using CHyperLink::FitToText;
    using CHyperLink::LoadLinkCursor;
    using CHyperLink::OpenTarget;
    using CHyperLink::ReadRegDefault;
    BOOL Hovering() const { return m_bHover; }
    HFONT PlainFont() const { return m_fontPlain; }
    HFONT UnderlinedFont() const { return m_fontUnderlined; }
    UINT TimerId() const { return m_nTimerId; }
    CString TipText() { return m_tip.GetText(this, 1); }
    HWND TipWindow() const { return m_tip.m_hWnd; }
};

class CLinkDlg : public CDialog {
public:
    explicit CLinkDlg(int linkId = IDC_HL_LEFT) : CDialog(IDD_HL_TEST), m_nLinkId(linkId) {}
    CTestLink m_link;
    int m_nLinkId;
    std::function<void(CTestLink&)> beforeAttach;
    // Where the label was in the template, in dialog client coordinates.
    CRect templateRect;

    void DoDataExchange(CDataExchange* pDX) override
    {
        if (!m_link.m_hWnd) {
            HWND label = ::GetDlgItem(m_hWnd, m_nLinkId);
            ::GetWindowRect(label, &templateRect);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&templateRect), 2);
            if (beforeAttach) beforeAttach(m_link);
        }
        DDX_Control(pDX, m_nLinkId, m_link);
    }
};

// The label's rectangle in its dialog's client coordinates.
inline CRect RectInParent(CWnd& wnd)
{
    CRect rect;
    wnd.GetWindowRect(rect);
    ::MapWindowPoints(nullptr, ::GetParent(wnd.m_hWnd), reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}
