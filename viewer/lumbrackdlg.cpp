#include "viewer/lumbrackdlg.h"

#include <cstring>
#include <iterator>
#include <memory>

// GDI+ needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "viewer/aboutdlg.h"
#include "framework/core/textint.h"
#include "res/resource.h"
#include "viewer/sheetgeometry.h"
#include "viewer/viewtexts.h"

using Gdiplus::GpGraphics;
using Gdiplus::GpImage;

namespace {

const wchar_t kNotLoaded[] = L"未载入PNG/PLIST!";
const wchar_t kPlistError[] = L"读取plist错误...";
const wchar_t kClipboardUnavailable[] = L"剪切板不可用T_T";

// GDI+ objects that live within one handler.
struct ImageDeleter {
    void operator()(GpImage* image) const { Gdiplus::DllExports::GdipDisposeImage(image); }
};
struct GraphicsDeleter {
    void operator()(GpGraphics* graphics) const { Gdiplus::DllExports::GdipDeleteGraphics(graphics); }
};
using ScopedImage = std::unique_ptr<GpImage, ImageDeleter>;
using ScopedGraphics = std::unique_ptr<GpGraphics, GraphicsDeleter>;

// The image in `path`, or null when it cannot be loaded (an empty path included).
ScopedImage LoadImage(const CString& path)
{
    GpImage* image = nullptr;
    if (Gdiplus::DllExports::GdipLoadImageFromFile(path, &image) != Gdiplus::Ok) image = nullptr;
    return ScopedImage(image);
}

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

    ResetView();

    if (!m_strStartupFile.IsEmpty()) {
        // The command line's sheet: imported as the dialog would, then shown.
        wchar_t full[MAX_PATH * 4];
        DWORD length = GetFullPathNameW(m_strStartupFile, DWORD(std::size(full)), full, nullptr);
        CString fullPath = (length > 0 && length < std::size(full)) ? CString(full) : m_strStartupFile;
        int slash = -1;
        for (int i = 0; i < fullPath.GetLength(); ++i)
            if (fullPath[i] == L'\\' || fullPath[i] == L'/') slash = i;
        ImportPng(fullPath.Mid(slash + 1), fullPath);
        OnBnClickedShow();
    }
    return TRUE;
}

void CLumbrackDlg::ResetView()
{
    m_strImagePath.Empty();
    m_strPlistPath.Empty();
    m_fWidth = 0;
    m_fHeight = 0;
    m_fScale = 0;
    m_stFileName.SetWindowText(L"");
    m_stInfo.SetWindowText(L"");
    m_listCtrl.DeleteAllItems();
    m_plist.Reset();
    ClearMark();
    UpdateData(TRUE);
    Invalidate(TRUE);
}

void CLumbrackDlg::ClearMark()
{
    m_nMarkX = 0;
    m_nMarkY = 0;
    m_nMarkW = 0;
    m_nMarkH = 0;
}

void CLumbrackDlg::ShowInfo(CString text)
{
    if (text.IsEmpty()) {
        CString strTemp = DimensionLine(m_fWidth, m_fHeight, m_fScale);
        m_stInfo.SetWindowText(strTemp);
    } else {
        m_stInfo.SetWindowText(text);
    }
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
    CFileDialog FileDlg(TRUE, L"png", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                        L"PNG文件(*.png)|*.PNG|All Files(*.*)|*.*||", nullptr, 0, TRUE);
    if (FileDlg.DoModal() != IDOK) return;
    ImportPng(FileDlg.GetFileName(), FileDlg.GetPathName());
}

void CLumbrackDlg::ImportPng(const CString& fileName, const CString& fullPath)
{
    m_strPngName = fileName;
    m_stFileName.SetWindowText(m_strPngName);
    CString strPath = fullPath;
    m_strPlistPath = strPath.Left(strPath.GetLength() - 3) + L"plist";
    m_strPngPath = fullPath;
}

void CLumbrackDlg::OnBnClickedShow()
{
    if (m_strPngName.IsEmpty() || m_strPlistPath.IsEmpty()) {
        ShowInfo(kNotLoaded);
        return;
    }
    m_listCtrl.DeleteAllItems();
    m_plist.Reset();
    ClearMark();

    // The sheet is opened by its full path, whatever the current directory is.
    m_strImagePath = m_strPngPath;
    ScopedImage image = LoadImage(m_strImagePath);
    UINT width = 0, height = 0;
    if (image) {
        Gdiplus::DllExports::GdipGetImageWidth(image.get(), &width);
        Gdiplus::DllExports::GdipGetImageHeight(image.get(), &height);
    }
    m_fWidth = float(width);
    m_fHeight = float(height);
    m_fScale = ComputeScale(m_fWidth, m_fHeight);

    ShowInfo(CString());
    Invalidate(TRUE);

    m_plist.SetPath(m_strPlistPath);
    if (!m_plist.Parse()) {
        ShowInfo(kPlistError);
        return;
    }
    // The list is redrawn once, after all its rows are in: a visible list view that
    // updates itself after every insertion takes many milliseconds per row.
    m_listCtrl.SendMessage(WM_SETREDRAW, FALSE);
    const CList<PNGCfg, PNGCfg>& records = m_plist.m_cfgList;
    for (int i = 0; i < records.GetCount() - 1; ++i) {
        PNGCfg t_pngcfg = records.GetAt(records.FindIndex(i));
        RowTexts texts = MakeRowTexts(i, t_pngcfg);
        m_listCtrl.InsertItem(i, texts.col[0]);
        for (int col = 1; col < 7; ++col) m_listCtrl.SetItemText(i, col, texts.col[col]);
    }
    m_listCtrl.SendMessage(WM_SETREDRAW, TRUE);
    m_listCtrl.Invalidate(TRUE);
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
    GpGraphics* rawGraphics = nullptr;
    Gdiplus::DllExports::GdipCreateFromHDC(dc.GetSafeHdc(), &rawGraphics);
    ScopedGraphics graphics(rawGraphics);
    ScopedImage image = LoadImage(m_strImagePath);
    if (graphics && image) {
        Gdiplus::DllExports::GdipDrawImageRectI(graphics.get(), image.get(), kImageLeft, kImageTop,
                                                DrawnExtent(m_fWidth, m_fScale),
                                                DrawnExtent(m_fHeight, m_fScale));
    }
    CPen pen(PS_SOLID, 2, RGB(255, 0, 0));
    CSelectObject selected(dc, pen);
    dc.MoveTo(m_nMarkX, m_nMarkY);
    dc.LineTo(m_nMarkX, m_nMarkY + m_nMarkH);
    dc.LineTo(m_nMarkX + m_nMarkW, m_nMarkY + m_nMarkH);
    dc.LineTo(m_nMarkX + m_nMarkW, m_nMarkY);
    dc.LineTo(m_nMarkX, m_nMarkY);
}

void CLumbrackDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    CWnd::OnMouseMove(nFlags, point);
    const CList<PNGCfg, PNGCfg>& records = m_plist.m_cfgList;
    if (records.GetCount() <= 1) return;
    SheetPoint ptInPNG = ClientToSheet(point.x, point.y, m_fScale);
    ForEachHit(records, ptInPNG, [this](const PNGCfg& t_pngcfg) { ShowInfo(t_pngcfg.strName); });
}

void CLumbrackDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    const CList<PNGCfg, PNGCfg>& records = m_plist.m_cfgList;
    if (records.GetCount() > 1) {
        SheetPoint ptInPNG = ClientToSheet(point.x, point.y, m_fScale);
        ForEachHit(records, ptInPNG, [this](const PNGCfg& t_pngcfg) { CopyToClipboard(t_pngcfg.strName); });
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CLumbrackDlg::CopyToClipboard(const CString& name)
{
    if (!OpenClipboard()) {
        ShowInfo(kClipboardUnavailable);
        return;
    }
    EmptyClipboard();
    // The ANSI text, sized by its converted bytes (a multi-byte code page may need
    // more than one byte per character) plus the terminating zero ...
    int bytes = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
    std::unique_ptr<char[]> ansi(new char[size_t(bytes > 0 ? bytes : 1)]());
    if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, name, -1, ansi.get(), bytes, nullptr, nullptr);
    bool copied = PutClipboardBlock(CF_TEXT, MakeClipboardBlock(ansi.get(), size_t(bytes > 0 ? bytes : 1)));
    // ... and the exact text, which no code page can damage.
    if (copied) {
        size_t wideBytes = (size_t(name.GetLength()) + 1) * sizeof(wchar_t);
        copied = PutClipboardBlock(CF_UNICODETEXT, MakeClipboardBlock(name.GetString(), wideBytes));
    }
    CloseClipboard();
    if (!copied) ShowInfo(kClipboardUnavailable);
}

void CLumbrackDlg::OnDblclkSpriteList(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    int nItem = m_listCtrl.GetNextItem(-1, LVNI_SELECTED);
    if (nItem != -1) {
        int vx = TextToInt(m_listCtrl.GetItemText(nItem, 4));
        int vy = TextToInt(m_listCtrl.GetItemText(nItem, 5));
        bool rotated = m_listCtrl.GetItemText(nItem, 6) == kRotatedYes;
        int vw = TextToInt(m_listCtrl.GetItemText(nItem, 2));
        int vh = TextToInt(m_listCtrl.GetItemText(nItem, 3));
        MarkRect mark = MarkFromRow(vx, vy, vw, vh, rotated, m_fScale);
        m_nMarkX = mark.x;
        m_nMarkY = mark.y;
        m_nMarkW = mark.w;
        m_nMarkH = mark.h;
        Invalidate(TRUE);
    }
    *pResult = 0;
}
