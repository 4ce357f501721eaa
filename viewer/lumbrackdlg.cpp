#include "viewer/lumbrackdlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include <windows.h>
#include <shellapi.h>

#include "framework/core/utf8.h"
#include "model/viewtexts.h"
#include "res/resource.h"
#include "viewer/aboutdlg.h"
#include "viewer/contextmenu.h"

namespace {

const wchar_t kNotLoaded[] = L"未载入PNG/PLIST!";
const wchar_t kPlistError[] = L"读取plist错误...";
const wchar_t kPngError[] = L"读取PNG错误...";
const wchar_t kNoSprites[] = L"plist中没有图片信息...";
const wchar_t kClipboardUnavailable[] = L"剪切板不可用T_T";
// The open-file dialog's filter: sheets and the descriptors every reader reads
// first, then PNG files alone and every file.
const wchar_t kImportFilter[] =
    L"图片和描述文件(*.png;*.plist;*.json;*.xml;*.atlas;*.tpsheet;*.tpset;*.paper2dsprites;*.css)|"
    L"*.png;*.plist;*.json;*.xml;*.atlas;*.tpsheet;*.tpset;*.paper2dsprites;*.css|"
    L"PNG文件(*.png)|*.PNG|All Files(*.*)|*.*||";

// The client pixels the mark's outline may colour: its 2-pixel pen reaches one
// pixel before each line, and its round ends one more. Computed in 64 bits and kept
// well inside the int range, since a descriptor's values may be as large as an int.
RECT MarkArea(const MarkRect& mark)
{
    const auto limit = [](long long v) { return LONG(std::max(-(1LL << 30), std::min(1LL << 30, v))); };
    const long long x0 = mark.x, x1 = x0 + mark.w, y0 = mark.y, y1 = y0 + mark.h;
    return RECT{limit(std::min(x0, x1) - 2), limit(std::min(y0, y1) - 2), limit(std::max(x0, x1) + 3),
                limit(std::max(y0, y1) + 3)};
}

// The wait cursor while it lives, then the cursor shown before.
class WaitCursor {
public:
    WaitCursor() : m_previous(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { ::SetCursor(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

// A movable global block holding `size` bytes of `data`; null (and nothing left
// allocated) when it cannot be allocated or locked.
HGLOBAL MakeClipboardBlock(const void* data, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    void* target = GlobalLock(block);
    if (!target) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(target, data, size);
    GlobalUnlock(block);
    return block;
}

// Hands the block to the open clipboard; on refusal the block is still ours to free.
bool PutClipboardBlock(UINT format, HGLOBAL block)
{
    if (!block) return false;
    if (SetClipboardData(format, block)) return true;
    GlobalFree(block);
    return false;
}

}  // namespace

CLumbrackDlg::CLumbrackDlg(CWnd* pParent) : CDialog(IDD_MAIN, pParent)
{
    CWinApp* app = AfxGetApp();
    m_hAppIcon = app ? app->LoadIcon(IDR_MAINFRAME) : nullptr;
}

void CLumbrackDlg::SetStartupFile(const CString& fullPath)
{
    m_strStartupFile = fullPath;
}

BEGIN_MESSAGE_MAP(CLumbrackDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_IMPORT, &CLumbrackDlg::OnBnClickedImport)
    ON_BN_CLICKED(IDC_SHOW, &CLumbrackDlg::OnBnClickedShow)
    ON_WM_LBUTTONDOWN()
    ON_BN_CLICKED(IDC_CLEAR, &CLumbrackDlg::OnBnClickedClear)
    ON_WM_MOUSEMOVE()
    ON_NOTIFY(NM_DBLCLK, IDC_SPRITE_LIST, &CLumbrackDlg::OnDblclkSpriteList)
    ON_WM_TIMER()
    ON_MESSAGE(kMsgSheetFilesChanged, &CLumbrackDlg::OnSheetFilesChanged)
    ON_MESSAGE(WM_ENTERMENULOOP, &CLumbrackDlg::OnEnterMenuLoop)
    ON_MESSAGE(WM_EXITMENULOOP, &CLumbrackDlg::OnExitMenuLoop)
    ON_MESSAGE(WM_DESTROY, &CLumbrackDlg::OnDestroy)
    ON_NOTIFY(LVN_GETDISPINFOW, IDC_SPRITE_LIST, &CLumbrackDlg::OnGetDispInfoSpriteList)
    ON_NOTIFY(LVN_ODFINDITEMW, IDC_SPRITE_LIST, &CLumbrackDlg::OnFindItemSpriteList)
    ON_WM_SYSCOLORCHANGE()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_MOUSEWHEEL, &CLumbrackDlg::OnMouseWheelMsg)
    ON_MESSAGE(WM_MBUTTONDOWN, &CLumbrackDlg::OnMButtonDownMsg)
    ON_MESSAGE(WM_MBUTTONUP, &CLumbrackDlg::OnMButtonUpMsg)
    ON_MESSAGE(WM_RBUTTONDOWN, &CLumbrackDlg::OnRButtonDownMsg)
    ON_MESSAGE(WM_RBUTTONUP, &CLumbrackDlg::OnRButtonUpMsg)
    ON_MESSAGE(WM_CAPTURECHANGED, &CLumbrackDlg::OnCaptureChangedMsg)
    ON_MESSAGE(WM_DROPFILES, &CLumbrackDlg::OnDropFilesMsg)
END_MESSAGE_MAP()

void CLumbrackDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INFO, m_stInfo);
    DDX_Control(pDX, IDC_SPRITE_LIST, m_listCtrl);
    DDX_Control(pDX, IDC_FILE_NAME, m_stFileName);
    DDX_Control(pDX, IDC_LINK, m_link);
}

BOOL CLumbrackDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    SetIcon(m_hAppIcon, TRUE);
    SetIcon(m_hAppIcon, FALSE);

    m_listCtrl.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    static const struct {
        const wchar_t* title;
        int width;
    } columns[] = {
        {L"No.", 32},   {L"名字", 120}, {L"宽度", 45},     {L"高度", 48},
        {L"x坐标", 50}, {L"y坐标", 50}, {L"是否旋转", 80},
    };
    for (int i = 0; i < 7; ++i) m_listCtrl.InsertColumn(i, columns[i].title, LVCFMT_CENTER, columns[i].width);

    CString cStrUrl = LUMBRACK_LINK_TARGET;
    m_link.SetTarget(cStrUrl);
    m_link.SetUnderlineMode(0);
    // Files dropped from Explorer are shown; the template's extended style stays
    // as it is, the system adds WS_EX_ACCEPTFILES.
    ::DragAcceptFiles(m_hWnd, TRUE);

    ResetView();

    if (!m_strStartupFile.IsEmpty()) {
        // The command line's sheet: imported as the dialog would, then shown.
        wchar_t full[MAX_PATH * 4];
        DWORD length = GetFullPathNameW(m_strStartupFile, DWORD(std::size(full)), full, nullptr);
        CString fullPath = (length > 0 && length < std::size(full)) ? CString(full) : m_strStartupFile;
        int slash = -1;
        for (int i = 0; i < fullPath.GetLength(); ++i)
            if (fullPath[i] == L'\\' || fullPath[i] == L'/') slash = i;
        ImportFile(fullPath.Mid(slash + 1), fullPath);
        OnBnClickedShow();
    }
    return TRUE;
}

void CLumbrackDlg::ResetView()
{
    m_previews.CloseAll();
    StopWatching();
    InvalidateShown();
    m_strImagePath.Empty();
    m_strPlistPath.Empty();
    m_strDescriptorPath.Empty();
    m_view.Clear();
    m_picture.Forget();
    m_zoomed.Forget();
    m_stFileName.SetWindowText(L"");
    m_stInfo.SetWindowText(L"");
    m_listCtrl.DeleteAllItems();
    UpdateData(TRUE);
}

void CLumbrackDlg::ShowInfo(CString text)
{
    m_stInfo.SetWindowText(m_view.InfoLine(text));
}

void CLumbrackDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

HCURSOR CLumbrackDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hAppIcon);
}

void CLumbrackDlg::OnBnClickedClear()
{
    ResetView();
}

void CLumbrackDlg::OnBnClickedImport()
{
    CFileDialog FileDlg(TRUE, L"png", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kImportFilter, nullptr, 0,
                        TRUE);
    if (FileDlg.DoModal() != IDOK) return;
    ImportFile(FileDlg.GetFileName(), FileDlg.GetPathName());
}

void CLumbrackDlg::ImportFile(const CString& fileName, const CString& fullPath)
{
    if (!HasDescriptorExtension(fullPath)) {
        ImportPng(fileName, fullPath);
        return;
    }
    SheetFiles files;
    {
        WaitCursor wait;  // the descriptor is read to learn its image
        files = FindForDescriptor(fullPath);
    }
    if (files.status != SheetFiles::Found && files.status != SheetFiles::NoImage) {
        // Not a descriptor after all: imported as any other file, so that the show
        // says the image cannot be read.
        ImportPng(fileName, fullPath);
        return;
    }
    // The descriptor's page image, shown with the descriptor's rows; an image that
    // is not there is still imported, and its show says so.
    const CString& image = files.imagePath;
    int slash = -1;
    for (int i = 0; i < image.GetLength(); ++i)
        if (image[i] == L'\\' || image[i] == L'/') slash = i;
    const CString imageName = image.Mid(slash + 1);
    StopWatching();
    m_strPngName = imageName;
    m_strPlistPath = fullPath;
    m_strDescriptorPath.Empty();
    m_strPngPath = image;
    m_stFileName.SetWindowText(m_strPngName);
}

void CLumbrackDlg::ImportPng(const CString& fileName, const CString& fullPath)
{
    // The new texts are made before anything changes: running out of memory here
    // leaves the last import as it was.
    const CString plistPath = fullPath.Left(fullPath.GetLength() - 3) + L"plist";
    StopWatching();
    m_strPngName = fileName;
    m_strPlistPath = plistPath;
    m_strDescriptorPath.Empty();
    m_strPngPath = fullPath;
    m_stFileName.SetWindowText(m_strPngName);
}

void CLumbrackDlg::OnBnClickedShow()
{
    if (m_strPngName.IsEmpty() || m_strPlistPath.IsEmpty()) {
        ShowInfo(kNotLoaded);
        return;
    }
    ++m_nShows;
    // Reading a large sheet or descriptor takes a while.
    WaitCursor wait;
    if (m_listCtrl.GetItemCount() > 0) m_listCtrl.DeleteAllItems();
    try {
        // The sheet is opened by its full path, whatever the current directory is.
        m_strImagePath = m_strPngPath;
        InvalidateShown();  // the sheet and mark shown until now
        // Watched before the files are read: a change made while they are read is
        // seen too.
        WatchShownSheet();
        // The pixels kept for zooming go before the file is decoded again.
        m_zoomed.Forget();
        bool image = false;
        {
            // One decode gives the sheet's size and the picture the paints show;
            // the file is let go before the descriptor is read. Its identity is
            // read first: a change during the decode is seen by the next paint.
            const FileStamp stamp = FileStamp::Of(m_strImagePath);
            LoadedImage loaded(m_strImagePath);
            image = bool(loaded);
            m_view.ShowSheet(float(loaded.Width()), float(loaded.Height()));
            const RECT drawn = {kImageLeft, kImageTop, kImageLeft + m_view.DrawnWidth(),
                                kImageTop + m_view.DrawnHeight()};
            m_picture.Draw(m_hWnd, loaded.Get(), drawn, stamp);
            // The same decode is what a zoomed view draws from.
            m_zoomed.Keep(loaded, stamp);
        }
        // A sheet that cannot be loaded is said first, and its message stays: the
        // descriptor is still read and its rows listed.
        ShowInfo(image ? CString() : CString(kPngError));
        InvalidateShown();

        DescriptorRead read = m_pfnReadDescriptor(m_strPlistPath, m_strPngName);
        m_strDescriptorPath = read.path;
        // The descriptor found may be another file than the one first looked for.
        if (!m_strDescriptorPath.IsEmpty()) WatchShownSheet();
        if (read.status == DescriptorRead::CannotOpen || read.status == DescriptorRead::Failed) {
            m_previews.CloseAll();
            if (image) ShowInfo(kPlistError);
            return;
        }
        m_view.SetSprites(std::move(read.descriptor));
        FillList();
        // Previews of this sheet play its new frames; those of another sheet close.
        m_previews.Refresh(m_strImagePath, m_view);
        if (image && m_view.RowCount() == 0) ShowInfo(kNoSprites);
    } catch (...) {
        // Memory ran out while reading or listing: the show ends with no rows. The
        // message is set without making a string, which could fail again.
        m_previews.CloseAll();
        m_listCtrl.DeleteAllItems();
        m_view.ClearRows();
        m_stInfo.SetWindowText(kPlistError);
    }
}

void CLumbrackDlg::FillList()
{
    // The list holds no rows: it learns how many there are and asks the model for
    // the texts it shows (LVN_GETDISPINFO). Any number of rows costs the same.
    m_listCtrl.SetItemCountEx(m_view.RowCount(), 0);
}

void CLumbrackDlg::OnGetDispInfoSpriteList(NMHDR* pNMHDR, LRESULT* pResult)
{
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR)->item;
    *pResult = 0;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
    item.pszText[0] = L'\0';
    if (item.iItem < 0 || item.iItem >= m_view.RowCount() || item.iSubItem < 0 ||
        item.iSubItem >= kColumnCount)
        return;
    try {
        const CString text = m_view.Cell(item.iItem, item.iSubItem);
        lstrcpynW(item.pszText, text, item.cchTextMax);
    } catch (...) {
        // Memory ran out making the text: the cell stays empty this time.
    }
}

void CLumbrackDlg::OnFindItemSpriteList(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The list asks which row to move to as the user types.
    const NMLVFINDITEMW* find = reinterpret_cast<NMLVFINDITEMW*>(pNMHDR);
    *pResult = -1;
    const LVFINDINFOW& info = find->lvfi;
    if (!(info.flags & (LVFI_STRING | LVFI_PARTIAL)) || !info.psz) return;
    try {
        *pResult = m_view.FindRow(info.psz, find->iStart, !(info.flags & LVFI_PARTIAL),
                                  (info.flags & LVFI_WRAP) != 0);
    } catch (...) {
        // Memory ran out: no row is found.
    }
}

void CLumbrackDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        int cxIcon = GetSystemMetrics(SM_CXICON);
        int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        int x = (rect.Width() - cxIcon + 1) / 2;
        int y = (rect.Height() - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_hAppIcon);
        return;
    }

    // The dialog's own painting validates the window first; the sheet and the mark
    // are drawn on top of it, whole, in every paint.
    CDialog::OnPaint();
    CClientDC dc(this);
    PaintSheet(dc);
    if (!m_view.IsFit()) {
        // Zoomed: the mark is drawn only for a marked sprite, and never beyond the
        // area's 2-pixel ring (the list and the texts beside it stay uncovered).
        if (m_view.MarkedRow() < 0) return;
        const RECT ring = ZoomedSheet::Covered();
        ::IntersectClipRect(dc.GetSafeHdc(), ring.left, ring.top, ring.right, ring.bottom);
    }
    const MarkRect& mark = m_view.Mark();
    CPen pen(PS_SOLID, 2, RGB(255, 0, 0));
    CSelectObject selected(dc, pen);
    dc.MoveTo(mark.x, mark.y);
    dc.LineTo(mark.x, mark.y + mark.h);
    dc.LineTo(mark.x + mark.w, mark.y + mark.h);
    dc.LineTo(mark.x + mark.w, mark.y);
    dc.LineTo(mark.x, mark.y);
}

void CLumbrackDlg::PaintSheet(CDC& dc)
{
    if (m_strImagePath.IsEmpty()) return;
    // The sheet always shows the file's present content: only when its identity
    // changed since the picture was made is it decoded and drawn again.
    const FileStamp stamp = FileStamp::Of(m_strImagePath);
    if (!m_view.IsFit()) {
        m_zoomed.Paint(m_hWnd, dc.GetSafeHdc(), m_view.Zoom(), m_strImagePath, stamp);
        return;
    }
    if (!m_picture.IsOf(m_hWnd, stamp)) {
        m_zoomed.Forget();
        LoadedImage loaded(m_strImagePath);
        const RECT drawn = {kImageLeft, kImageTop, kImageLeft + m_view.DrawnWidth(),
                            kImageTop + m_view.DrawnHeight()};
        m_picture.Draw(m_hWnd, loaded.Get(), drawn, stamp);
        m_zoomed.Keep(loaded, stamp);
    }
    m_picture.CopyTo(dc);
}

void CLumbrackDlg::OnSysColorChange()
{
    // The picture holds the window's background colour: make it again.
    m_picture.Forget();
    Invalidate(TRUE);
}

void CLumbrackDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    CWnd::OnMouseMove(nFlags, point);
    if (PanTo(point)) return;
    const int row = m_view.RowAt(point.x, point.y);
    if (row < 0) return;
    try {
        ShowInfo(FromUtf8(m_view.SpriteAt(row).name));
    } catch (...) {
        // Memory ran out making the name: the info line stays as it was.
    }
}

void CLumbrackDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    const int row = m_view.RowAt(point.x, point.y);
    if (row >= 0) {
        try {
            CopyToClipboard(FromUtf8(m_view.SpriteAt(row).name));
        } catch (...) {
            // Memory ran out before the clipboard was opened: it stays as it was.
        }
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CLumbrackDlg::CopyToClipboard(const CString& name)
{
    // Both texts are made before the clipboard is opened, so that nothing between
    // opening and closing it can fail half way. The ANSI text is sized by its
    // converted bytes (a multi-byte code page may need more than one byte per
    // character) plus the terminating zero; the Unicode text is the exact name,
    // which no code page can damage.
    const wchar_t* wide = name.GetString();
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::unique_ptr<char[]> ansi(new char[size_t(bytes > 0 ? bytes : 1)]());
    if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi.get(), bytes, nullptr, nullptr);
    const size_t wideBytes = (size_t(name.GetLength()) + 1) * sizeof(wchar_t);

    if (!OpenClipboard()) {
        ShowInfo(kClipboardUnavailable);
        return;
    }
    EmptyClipboard();
    bool copied = PutClipboardBlock(CF_TEXT, MakeClipboardBlock(ansi.get(), size_t(bytes > 0 ? bytes : 1)));
    if (copied) copied = PutClipboardBlock(CF_UNICODETEXT, MakeClipboardBlock(wide, wideBytes));
    CloseClipboard();
    if (!copied) ShowInfo(kClipboardUnavailable);
}

void CLumbrackDlg::OnDblclkSpriteList(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    MarkSelectedRow();
    *pResult = 0;
}

void CLumbrackDlg::MarkSelectedRow()
{
    // The mark comes from the row's record in the model, not from the list's texts.
    // Only where the mark was and where it goes is painted again.
    const RECT before = MarkArea(m_view.Mark());
    const int row = m_listCtrl.GetNextItem(-1, LVNI_SELECTED);
    if (!m_view.MarkRow(row)) return;
    if (!m_view.IsFit()) {
        // Zoomed: the area is drawn whole, panned to the sprite when it is not all
        // in view; no erase, the draw covers it.
        m_view.RevealRow(row);
        const RECT shown = ShownRect();
        InvalidateRect(&shown, FALSE);
        return;
    }
    InvalidateRect(&before, TRUE);
    const RECT after = MarkArea(m_view.Mark());
    InvalidateRect(&after, TRUE);
}

RECT CLumbrackDlg::ShownRect() const
{
    if (!m_view.IsFit()) return ZoomedSheet::Covered();
    return RECT{kImageLeft, kImageTop, kImageLeft + m_view.DrawnWidth(), kImageTop + m_view.DrawnHeight()};
}

void CLumbrackDlg::InvalidateShown()
{
    const RECT sheet = ShownRect();
    InvalidateRect(&sheet, TRUE);
    if (!m_view.IsFit()) return;  // the mark lies within the area's ring
    const RECT mark = MarkArea(m_view.Mark());
    InvalidateRect(&mark, TRUE);
}

void CLumbrackDlg::OnOK()
{
    // In a dialog Enter never reaches the control with the focus: the dialog manager
    // sends IDOK unless that control is the default push button (under Wine a push
    // button with the focus is not made the default one). So look at the focus here.
    HWND focus = ::GetFocus();
    if (!focus || !::IsChild(m_hWnd, focus)) return;
    if (focus == m_listCtrl.m_hWnd) {
        MarkSelectedRow();
        return;
    }
    const LRESULT code = ::SendMessageW(focus, WM_GETDLGCODE, 0, 0);
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
        SendMessage(WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(focus), BN_CLICKED),
                    reinterpret_cast<LPARAM>(focus));
}

void CLumbrackDlg::OnContextMenu(CWnd* pWnd, CPoint point)
{
    const SpriteMenuPlace place =
        PlaceSpriteMenu(m_hWnd, m_listCtrl.m_hWnd, m_view, pWnd ? pWnd->m_hWnd : nullptr, point);
    if (!place.show) {
        Default();  // over the caption, for one: the system menu
        return;
    }
    const SpriteMenu menu = SpriteMenuFor(m_view, place.row);
    CScopedMenu popup(BuildSpriteMenu(menu));
    if (!popup) return;
    const UINT command = m_menuHooks.trackMenu ? m_menuHooks.trackMenu(popup.Get(), place.at)
                                               : TrackSpriteMenu(m_hWnd, popup.Get(), place.at);
    if (!menu.Enabled(command)) return;
    try {
        const Sprite& sprite = m_view.SpriteAt(menu.row);
        if (command == kSpriteCopyName) {
            CopyToClipboard(FromUtf8(sprite.name));
        } else if (command == kSpritePlayAnimation) {
            const CString info = m_previews.Open(this, m_strImagePath, m_view, menu.sequence);
            if (!info.IsEmpty()) ShowInfo(info);
        } else {
            const CString info = command == kSpriteExportOne
                                     ? ExportSprite(this, m_strImagePath, sprite)
                                     : ExportSheet(this, m_strImagePath, m_view, m_menuHooks);
            if (!info.IsEmpty()) ShowInfo(info);
        }
    } catch (...) {
        // Memory ran out: the info line says the command did not finish.
        m_stInfo.SetWindowText(L"导出失败");
    }
}
