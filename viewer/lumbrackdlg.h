#pragma once
// CLumbrackDlg: Lumbrack's main window. It imports a sprite sheet and its descriptor,
// draws the sheet scaled into 800 x 600 at client pixel (20, 50), lists its sprites,
// names the sprite under the pointer, copies it on a click and outlines the sprite of
// a double-clicked row. What is shown lives in the portable model (model/sheetview.h):
// this class moves values between window messages and that model. The list holds no
// rows of its own (an owner-data list): it asks the model for each text it shows.
// The paint draws a picture of the sheet kept since the last decode of its file.
// The user may zoom and pan the sheet area (wheel, Ctrl with +, -, 0, 1, a middle or
// right drag), find a sprite by name (Ctrl+F, F3) and drop a file on the window.
//
// Members are public so that window tests can read the state behind what is shown.

#include "framework/win/afxwin.h"
#include "controls/hyperlink.h"
#include "model/sheetview.h"
#include "descriptor/sheetfiles.h"
#include "viewer/animpreview.h"
#include "viewer/folderwatch.h"
#include "viewer/sheetpicture.h"
#include "viewer/exportrun.h"
#include "viewer/zoomedsheet.h"

#include <commdlg.h>

class CLumbrackDlg : public CDialog {
public:
    explicit CLumbrackDlg(CWnd* pParent = nullptr);

    // A PNG (full or relative path) imported and shown at the end of OnInitDialog,
    // exactly as if chosen in the open-file dialog and then shown (command line).
    void SetStartupFile(const CString& fullPath);

    HICON m_hAppIcon;
    CString m_strImagePath;  // the sheet that show and paint open: a full path
    // The descriptor: for a chosen sheet its path with 3 characters cut and "plist"
    // appended (the show looks further when there is no such file); for a chosen
    // descriptor, that file.
    CString m_strPlistPath;
    CString m_strDescriptorPath;  // the descriptor the last show read; empty when none
    CString m_strPngName;    // the chosen file's name without its folder
    CString m_strPngPath;    // the chosen file's full path, taken over by m_strImagePath at show
    SheetView m_view;        // the shown sheet, its rows and the mark
    SheetPicture m_picture;  // what the paint draws of the sheet, with its file's identity
    // Reads the descriptor at show; a test puts its own reader here.
    DescriptorRead (*m_pfnReadDescriptor)(const CString& plistPath,
                                          const CString& pngName) = &ReadSheetDescriptor;
    CStatic m_stInfo;
    CListCtrl m_listCtrl;
    CStatic m_stFileName;
    CHyperLink m_link;
    CString m_strStartupFile;
    SpriteMenuHooks m_menuHooks;  // empty in the program; tests read the sprite menu through it
    AnimPreviews m_previews;      // the open animation previews ("播放动画")

    // Puts every piece of loaded state into its empty form ("清除数据").
    void ResetView();
    // Sets the info line: an empty text shows the dimension line, any other text as is.
    void ShowInfo(CString text);
    // What a successful choice in the open-file dialog does: the name goes to the
    // label, the descriptor path is derived, the full path is kept for the next show.
    void ImportPng(const CString& fileName, const CString& fullPath);
    // A file chosen, dropped or named on the command line: a descriptor (by its
    // extension, and read as one) imports the image of its first page, with that
    // descriptor; anything else is imported as a sheet (ImportPng).
    void ImportFile(const CString& fileName, const CString& fullPath);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter arrives as IDOK. It never closes this window: it presses the push button
    // that has the focus, or outlines the selected row when the list has it.
    void OnOK() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnBnClickedImport();
    void OnBnClickedShow();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnBnClickedClear();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnDblclkSpriteList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnGetDispInfoSpriteList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFindItemSpriteList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSysColorChange();

    // Following the shown sheet's files (sheetfollow.cpp): when the sheet or its
    // descriptor is written, replaced or renamed over, the sheet is shown again once
    // the folder has been quiet for kReshowQuietMs, keeping the user's place.
    static const UINT kReshowQuietMs = 200;
    // Posted by the folder watch when the shown sheet's PNG or descriptor changed.
    static const UINT kMsgSheetFilesChanged = WM_APP + 0x4A1;
    // The one-shot timer that waits for the files to be quiet before showing again.
    static const UINT_PTR kReshowTimer = 0x4A1;
    FolderWatch m_watch;
    int m_nShows = 0;        // shows so far, from the button, the command line or a change
    bool m_bInMenu = false;  // a menu of this window is open
    // Watches the folder of the sheet being shown for its PNG and its descriptor;
    // a watch of the same files goes on undisturbed.
    void WatchShownSheet();
    // Ends the watch and forgets a change not yet shown (clear, import, close).
    void StopWatching();
    // Shows the same sheet again; the selection, the mark and the list's top row
    // stay on their sprites when these are still there.
    void ReshowKeepingPlace();
    // A menu, a dialog (the window is disabled while one is open) or a drag is in
    // progress: a re-show waits.
    bool IsBusy() const;
    LRESULT OnSheetFilesChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnEnterMenuLoop(WPARAM wParam, LPARAM lParam);
    LRESULT OnExitMenuLoop(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR nIDEvent);
    // The sprite menu: a right-click on a row or on the sheet, the menu key or
    // Shift+F10 for the selected row (viewer/contextmenu.h).
    void OnContextMenu(CWnd* pWnd, CPoint point);

    // Looking closely (lookclosely.cpp): zoom and pan, find by name, dropped files.
    ZoomedSheet m_zoomed;       // the pixels a zoomed view draws from
    int m_wheelRest = 0;        // wheel movement short of a whole step
    UINT m_panButton = 0;       // MK_MBUTTON or MK_RBUTTON while that button is down for a pan
    bool m_panned = false;      // the pointer moved beyond the drag distance since the press
    CPoint m_panFrom;           // where the press was, client pixels
    CPoint m_panLast;           // where the last pan step ended
    HWND m_hFindDlg = nullptr;  // the Find dialog while it is open
    FINDREPLACEW m_find = {};   // what it searches for; kept while the window lives
    wchar_t m_findWhat[256] = L"";
    // Modeless Find dialog and the zoom keys: whatever control has the focus.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The Find dialog's registered message has no fixed number for the map.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Zooms by a wheel's movement at screen point `at` when it lies over the sheet
    // area; a wheel over the list goes to the list. False: not ours.
    bool RouteWheel(HWND target, int delta, POINT at);
    // After a zoom step: the area painted now and the dimension line with the scale.
    void ZoomChanged(bool wasFit);
    // Ctrl+F: opens the Find dialog (or brings it forward).
    void OpenFind();
    // Selects, shows and outlines the next (previous) sprite whose name holds the
    // Find dialog's text; a beep when the search wrapped, a beep and a message when
    // none does.
    void FindNext(bool down);
    LRESULT OnFindMessage(const FINDREPLACEW& find);
    LRESULT OnMouseWheelMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnMButtonDownMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnMButtonUpMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnRButtonDownMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnRButtonUpMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnCaptureChangedMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnDropFilesMsg(WPARAM wParam, LPARAM lParam);
    // A press of `button` that may start a pan; false when it does not.
    bool BeginPan(UINT button, CPoint point);
    // The pointer moved while a pan button is held; false when no pan is going on.
    bool PanTo(CPoint point);
    // The pan button released: true when it panned (the release is then no click).
    bool EndPan();

    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    void PaintSheet(CDC& dc);
    // Has the shown sheet and its mark painted again (and nothing else).
    void InvalidateShown();
    // Outlines the sprite of the list's selected row; nothing when none is selected.
    // A zoomed view pans to it when the area does not show it whole.
    void MarkSelectedRow();
    // The client rectangle the sheet is drawn in now: the drawn sheet in the fit
    // view, the area and its ring in a zoomed one.
    RECT ShownRect() const;
    void CopyToClipboard(const CString& name);
};
