#pragma once
// CHyperLink: a static text control of a dialog turned into a web link.
//
// Attached to an existing static control by subclassing (DDX_Control). Its text is
// drawn in a link colour that changes while the pointer hovers over it and after the
// link was opened; it can be underlined on hover, always or never; a tooltip shows
// the target; a click opens the target with the shell, falling back on the
// registry's web-page handler, with a beep and a message box when that fails.

#include "framework/win/afxwin.h"
#include "controls/linkcommand.h"

class CHyperLink : public CStatic {
public:
    CHyperLink();
    ~CHyperLink() override;

    // Underline modes.
    static constexpr int kUnderlineHover = -1;
    static constexpr int kUnderlineNever = 0;
    static constexpr int kUnderlineAlways = 1;

    void SetTarget(CString strTarget);
    CString GetTarget() const { return m_strTarget; }
    void SetTextColours(COLORREF crNormal, COLORREF crVisited, COLORREF crHover);
    COLORREF GetNormalTextColour() const { return m_crNormal; }
    COLORREF GetVisitedTextColour() const { return m_crVisited; }
    COLORREF GetHoverTextColour() const { return m_crHover; }
    void SetVisited(BOOL bVisited = TRUE);
    BOOL IsVisited() const { return m_bVisited; }
    // Holds hCursor (which stays the caller's), or loads the label's own copy when
    // it is null.
    void SetLinkCursor(HCURSOR hCursor);
    HCURSOR GetLinkCursor() const { return m_hLinkCursor; }
    void SetUnderlineMode(int nMode);
    int GetUnderlineMode() const { return m_nUnderlineMode; }
    void SetFitToText(BOOL bFit = TRUE);
    BOOL GetFitToText() const { return m_bFitToText; }

    void PreSubclassWindow() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void FitToText();
    // Copies cursor 106 of the link cursor module (LinkCursorModule) as the link
    // cursor, unless a cursor is held. The copy is the label's: it is destroyed when
    // another cursor is set and when the label ends.
    void LoadLinkCursor();
    // The module file whose cursor 106 is the link cursor: winhlp32.exe in the
    // Windows directory; empty when that path does not fit MAX_PATH.
    virtual CString LinkCursorModule() const;
    int OpenTarget(const CString& strTarget, int nShowCmd);
    // Reads the default value of root\subKey into `output` (room for `capacity`
    // characters): always terminated, empty when the value is missing or unreadable.
    // Returns the result of opening the key, or ERROR_MORE_DATA when the key
    // opened but its value does not fit.
    LONG ReadRegDefault(HKEY hRoot, LPCWSTR subKey, LPWSTR output, int capacity = kLinkCommandChars);
    void ShowOpenError(int nError);

    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnLinkClicked();
    BOOL OnEraseBkgnd(CDC* pDC);

    COLORREF m_crNormal;
    COLORREF m_crVisited;
    COLORREF m_crHover;
    BOOL m_bHover;
    BOOL m_bVisited;
    int m_nUnderlineMode;
    BOOL m_bFitToText;
    CString m_strTarget;
    CFont m_fontUnderlined;
    CFont m_fontPlain;
    HCURSOR m_hLinkCursor;           // the cursor shown: the copy below, or one handed in
    CScopedCursor m_linkCursorCopy;  // the copy LoadLinkCursor made, if it is the one held
    CToolTipCtrl m_tip;
    UINT m_nTimerId;

    DECLARE_MESSAGE_MAP()
};
