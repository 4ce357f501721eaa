// The main window as its template and initialisation make it, ResetView and ShowInfo.

#include "tests/win/viewer/viewertest.h"

#include "model/sheetgeometry.h"

namespace viewertest {
namespace {

// Returns an empty string when the call fails, because the buffer starts zeroed. A class name of
// 64 characters or more would come back cut off.
std::wstring ClassOf(HWND hwnd)
{
    wchar_t buf[64] = L"";
    GetClassNameW(hwnd, buf, 64);
    return buf;
}

using LayoutTest = ViewerTest;

TEST_F(LayoutTest, EveryControlHasItsIdClassTextAndStyle)
{
    struct Expected {
        int id;
        const wchar_t* cls;
        std::wstring text;
        // The styles are compared for equality, so a bit missing from both this field and the next
        // fails the test as surely as a wrong one.
        DWORD style;  // as in the template
        DWORD added;  // what the system or the control adds once it runs
        DWORD exStyle;
    };
    // The order matters: the loop below walks the siblings in step with this table. For the list,
    // 0x50811805 loses WS_BORDER (0x00800000) and gains WS_HSCROLL (0x00100000), so the style it
    // must have is 0x50111805.
    const Expected controls[] = {
        {IDC_IMPORT, L"Button", L"导入PNG", 0x50010000, 0, 0},
        // The dialog manager draws a control's WS_BORDER as a sunken client edge, and
        // the list shows a horizontal scroll bar: its columns are wider than it is.
        // The list holds no rows of its own (LVS_OWNERDATA, 0x1000): it asks the
        // window for the texts it shows, so that any number of rows costs the same.
        {IDC_SPRITE_LIST, L"SysListView32", L"", 0x50811805 & ~WS_BORDER, WS_HSCROLL, WS_EX_CLIENTEDGE},
        {IDC_SHOW, L"Button", L"显示图像", 0x50010000, 0, 0},
        // The info line and the file name show "&" as itself (SS_NOPREFIX).
        {IDC_INFO, L"Static", L"", 0x5002020C | SS_NOPREFIX, 0, 0},
        {IDC_CLEAR, L"Button", L"清除数据", 0x50010000, 0, 0},
        {IDC_FILE_NAME, L"Static", L"", 0x50020200 | SS_NOPREFIX, 0, 0},
        // The hyperlink label asks for pointer notifications.
        {IDC_LINK, L"Static", std::wstring(L"博客：") + LUMBRACK_LINK_TARGET, 0x50020200, SS_NOTIFY, 0},
    };
    // The controls in tab order, the help text last.
    HWND child = GetWindow(Dlg().m_hWnd, GW_CHILD);
    for (const Expected& e : controls) {
        SCOPED_TRACE(e.id);
        // A fatal check, since the calls below need a real window: with fewer controls than the
        // table has entries the walk runs out here.
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(GetDlgCtrlID(child), e.id);
        EXPECT_EQ(ClassOf(child), e.cls);
        EXPECT_EQ(Text(e.id), e.text);
        EXPECT_EQ(DWORD(GetWindowLongW(child, GWL_STYLE)), e.style | e.added)
            << std::hex << GetWindowLongW(child, GWL_STYLE);
        // WS_EX_NOPARENTNOTIFY is masked out, so a control passes with or without it.
        EXPECT_EQ(DWORD(GetWindowLongW(child, GWL_EXSTYLE)) & ~DWORD(WS_EX_NOPARENTNOTIFY), e.exStyle);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ClassOf(child), L"Static");
    EXPECT_EQ(DWORD(GetWindowLongW(child, GWL_STYLE)), 0x50020000u);
    wchar_t help[1024] = L"";
    GetWindowTextW(child, help, 1024);
    // rfind with position 0 can match at the very start or not at all, so 0 means "begins with
    // this text". What follows the usage heading is not compared.
    EXPECT_EQ(std::wstring(help).rfind(L"功能：将由TexturePacker打包的png文件和plist文件解析出对应位置并显示"
                                       L"名字，方便查看。\n\n使用方法：\n",
                                       0),
              0u);
    EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), nullptr) << "one control too many";

    wchar_t caption[64] = L"";
    GetWindowTextW(Dlg().m_hWnd, caption, 64);
    EXPECT_STREQ(caption, L"Lumbrack");
}

TEST_F(LayoutTest, TheListHasSevenCentredColumnsAndFullRowGridStyle)
{
    HWND list = Item(IDC_SPRITE_LIST);
    // 0x21 is LVS_EX_FULLROWSELECT (0x20) together with LVS_EX_GRIDLINES (0x01).
    EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), 0x21);
    // The widths add up to 425 pixels, which is what makes the horizontal scroll bar appear. Their
    // order is the column index used by the loop and by Cell().
    const struct {
        const wchar_t* title;
        int width;
    } columns[] = {{L"No.", 32},   {L"名字", 120}, {L"宽度", 45},    {L"高度", 48},
                   {L"x坐标", 50}, {L"y坐标", 50}, {L"是否旋转", 80}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        wchar_t title[64] = L"";
        LVCOLUMNW col = {};
        // The mask selects the fields the control fills in. The title also needs the buffer and
        // its length set beforehand.
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        col.pszText = title;
        col.cchTextMax = 64;
        ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, WPARAM(i), LPARAM(&col)));
        EXPECT_STREQ(title, columns[i].title);
        EXPECT_EQ(col.cx, columns[i].width);
        EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
    }
    // Column indexes run from 0 to 6, so asking for 7 must fail.
    LVCOLUMNW none = {};
    none.mask = LVCF_WIDTH;
    EXPECT_FALSE(SendMessageW(list, LVM_GETCOLUMNW, 7, LPARAM(&none))) << "an eighth column";
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(LayoutTest, StartsEmptyWithTheFocusOnImport)
{
    EXPECT_EQ(Text(IDC_FILE_NAME), L"");
    EXPECT_EQ(Text(IDC_INFO), L"");
    EXPECT_EQ(GetFocus(), Item(IDC_IMPORT));
    EXPECT_EQ(Dlg().m_view.Width(), 0.0f);
    EXPECT_EQ(Dlg().m_view.Height(), 0.0f);
    // A scale of 0 marks a view that has had no sheet, unlike a shown sheet of size 0 x 0, whose
    // scale is 1.
    EXPECT_EQ(Dlg().m_view.Scale(), 0.0f);
    EXPECT_TRUE(NoMark());
    EXPECT_TRUE(Dlg().m_strImagePath.IsEmpty());
    EXPECT_TRUE(Dlg().m_strPlistPath.IsEmpty());
    EXPECT_EQ(Dlg().m_view.RowCount(), 0);
    HICON big = HICON(SendMessageW(Dlg().m_hWnd, WM_GETICON, ICON_BIG, 0));
    // Without this check the comparisons below would also pass if no icon had been loaded and both
    // sides were null.
    EXPECT_NE(big, nullptr);
    EXPECT_EQ(big, Dlg().m_hAppIcon);
    EXPECT_EQ(HICON(SendMessageW(Dlg().m_hWnd, WM_GETICON, ICON_SMALL, 0)), Dlg().m_hAppIcon);
    EXPECT_EQ(HICON(SendMessageW(Dlg().m_hWnd, WM_QUERYDRAGICON, 0, 0)), Dlg().m_hAppIcon);
}

TEST_F(LayoutTest, ClearFromAShownAndMarkedSheetEmptiesEverythingButTheName)
{
    ImportAndShow(Fixture("tcc_issue_1.png"));
    DoubleClickRow(2);
    // These three checks make sure there is something to clear. Otherwise the expectations after
    // the click would hold trivially.
    ASSERT_EQ(RowCount(), 3);
    ASSERT_NE(Dlg().m_view.Mark().w, 0);
    ASSERT_NE(Text(IDC_INFO), L"");

    Click(IDC_CLEAR);
    EXPECT_EQ(RowCount(), 0);
    // Column 6 is the last of the seven, so reading it shows that emptying the list took rows away
    // and left the columns.
    LVCOLUMNW col = {};
    col.mask = LVCF_WIDTH;
    EXPECT_TRUE(SendMessageW(Item(IDC_SPRITE_LIST), LVM_GETCOLUMNW, 6, LPARAM(&col))) << "columns stay";
    EXPECT_EQ(Text(IDC_FILE_NAME), L"");
    EXPECT_EQ(Text(IDC_INFO), L"") << "cleared, not the dimension line";
    EXPECT_TRUE(NoMark());
    EXPECT_EQ(Dlg().m_view.Width(), 0.0f);
    EXPECT_EQ(Dlg().m_view.Height(), 0.0f);
    EXPECT_EQ(Dlg().m_view.Scale(), 0.0f);
    EXPECT_TRUE(Dlg().m_strImagePath.IsEmpty());
    EXPECT_TRUE(Dlg().m_strPlistPath.IsEmpty());
    EXPECT_EQ(Dlg().m_view.RowCount(), 0);
    EXPECT_EQ(Dlg().m_strPngName, L"tcc_issue_1.png") << "the name is kept";

    // The file name kept above is not enough to show a sheet again: with both paths empty, showing
    // reports that nothing is loaded.
    Click(IDC_SHOW);
    EXPECT_EQ(Text(IDC_INFO), L"未载入PNG/PLIST!");
}

TEST_F(LayoutTest, ShowInfoShowsTheDimensionLineForAnEmptyTextAndAnyOtherTextAsIs)
{
    // The sheet area is 800 x 600 and the scale is the smaller of the two ratios, at most 1. For
    // 1000 x 500 that is min(800/1000, 600/500) = 0.8, for 803 x 100 it is 800/803 = 0.996264, and
    // for 4096 x 4096 the height decides: 600/4096 = 0.146484. An empty sheet gets 1, with no
    // division by zero.
    const struct {
        float width, height;
        const wchar_t* line;
    } lines[] = {
        {1000, 500, L"宽=1000.000000    高=500.000000    缩放比=0.800000"},
        {0, 0, L"宽=0.000000    高=0.000000    缩放比=1.000000"},
        {803, 100, L"宽=803.000000    高=100.000000    缩放比=0.996264"},
        {4096, 4096, L"宽=4096.000000    高=4096.000000    缩放比=0.146484"},
    };
    for (const auto& c : lines) {
        // The sheet comes first, because the dimension line is built from what the view holds at
        // the time of the ShowInfo call.
        Dlg().m_view.ShowSheet(c.width, c.height);
        Dlg().ShowInfo(L"");
        EXPECT_EQ(Text(IDC_INFO), c.line);
    }
    // Texts with percent signs must come out unchanged, which they would not if they were used as
    // a format string. A single space counts as a text, not as empty.
    for (const wchar_t* text : {L"%s%d%f", L"100%d 宽=%f", L"读取plist错误...", L" "}) {
        Dlg().ShowInfo(text);
        EXPECT_EQ(Text(IDC_INFO), text);
    }
}

}  // namespace
}  // namespace viewertest
