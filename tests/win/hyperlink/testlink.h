#pragma once
// A test view of CHyperLink and a dialog that attaches one of its labels.

#include <functional>
#include <string>
#include "controls/hyperlink.h"
#include "tests/support/fixture.h"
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

// A label whose link cursor comes from a module the test names.
class CPlantedCursorLink : public CTestLink {
public:
    CString cursorModule;
    CString LinkCursorModule() const override { return cursorModule; }
};

// hyperlink-cursor.dll beside the test program: a module holding only cursor 106.
// A missing module fails the test at once, naming its path.
inline CString PlantedCursorModule()
{
    wchar_t exe[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    CString path(exe, int(length));
    int slash = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == L'\\' || path[i] == L'/') slash = i;
    const std::wstring module = path.Left(slash + 1).str() + L"hyperlink-cursor.dll";
    return CString(RequireFixture(module));
}

// Whether a cursor handle still names a live cursor.
inline bool CursorAlive(HCURSOR cursor)
{
    ICONINFO info = {};
    if (!cursor || !::GetIconInfo(reinterpret_cast<HICON>(cursor), &info)) return false;
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    return true;
}

template <class Link>
class CLinkDlgT : public CDialog {
public:
    explicit CLinkDlgT(int linkId = IDC_HL_LEFT) : CDialog(IDD_HL_TEST), m_nLinkId(linkId) {}
    Link m_link;
    int m_nLinkId;
    std::function<void(Link&)> beforeAttach;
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
using CLinkDlg = CLinkDlgT<CTestLink>;

// The label's rectangle in its dialog's client coordinates.
inline CRect RectInParent(CWnd& wnd)
{
    CRect rect;
    wnd.GetWindowRect(rect);
    ::MapWindowPoints(nullptr, ::GetParent(wnd.m_hWnd), reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}
