#pragma once
// CLumbrackDlg: Lumbrack's main window. It imports a sprite sheet and its descriptor,
// draws the sheet scaled into 800 x 600 at client pixel (20, 50), lists its sprites,
// names the sprite under the pointer, copies it on a click and outlines the sprite of
// a double-clicked row. What is shown lives in the portable model (model/sheetview.h):
// this class moves values between window messages and that model.
//
// Members are public so that window tests can read the state behind what is shown.

#include "framework/win/afxwin.h"
#include "controls/hyperlink.h"
#include "model/sheetview.h"
#include "plist/descriptor.h"
#include "viewer/exportrun.h"

class CLumbrackDlg : public CDialog {
public:
    explicit CLumbrackDlg(CWnd* pParent = nullptr);

    // A PNG (full or relative path) imported and shown at the end of OnInitDialog,
    // exactly as if chosen in the open-file dialog and then shown (command line).
    void SetStartupFile(const CString& fullPath);

    HICON m_hAppIcon;
    CString m_strImagePath;  // the sheet that show and paint open: a full path
    CString m_strPlistPath;  // the descriptor: the chosen path, 3 characters cut, "plist" appended
    CString m_strPngName;    // the chosen file's name without its folder
    CString m_strPngPath;    // the chosen file's full path, taken over by m_strImagePath at show
    SheetView m_view;        // the shown sheet, its rows and the mark
    CStatic m_stInfo;
    CListCtrl m_listCtrl;
    CStatic m_stFileName;
    CHyperLink m_link;
    CString m_strStartupFile;
    SpriteMenuHooks m_menuHooks;  // empty in the program; tests read the sprite menu through it

    // Puts every piece of loaded state into its empty form ("清除数据").
    void ResetView();
    // Sets the info line: an empty text shows the dimension line, any other text as is.
    void ShowInfo(CString text);
    // What a successful choice in the open-file dialog does: the name goes to the
    // label, the descriptor path is derived, the full path is kept for the next show.
    void ImportPng(const CString& fileName, const CString& fullPath);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnBnClickedImport();
    void OnBnClickedShow();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnBnClickedClear();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnDblclkSpriteList(NMHDR* pNMHDR, LRESULT* pResult);
    // The sprite menu: a right-click on a row or on the sheet, the menu key or
    // Shift+F10 for the selected row (viewer/contextmenu.h).
    void OnContextMenu(CWnd* pWnd, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    void CopyToClipboard(const CString& name);
};
