// Import, show and paint: list rows, messages, pixels of the drawn sheet, and the
// sheet opened by its full path whatever the current directory is.

#include "tests/win/viewer/viewertest.h"

#include <thread>

namespace viewertest {
namespace {

using SheetTest = ViewerTest;

const COLORREF kBlue = RGB(20, 60, 200);
const COLORREF kGreen = RGB(30, 170, 40);

// Columns: index, name, width, height, x, y, rotated (是 yes, 否 no). Width and height are those of
// the upright sprite, also where it is stored rotated.
const wchar_t* const kTccRows[3][7] = {
    {L"0", L"tcc_grossini_dance_01.png", L"51", L"109", L"2", L"79", L"是"},
    {L"1", L"tcc_grossini_dance_05.png", L"75", L"109", L"2", L"2", L"是"},
    {L"2", L"tcc_grossini_dance_08.png", L"51", L"109", L"2", L"132", L"否"},
};

TEST_F(SheetTest, ShowListsTheRealSheetsRows)
{
    ImportAndShow(Fixture("tcc_issue_1.png"));
    EXPECT_EQ(Text(IDC_INFO), L"宽=128.000000    高=256.000000    缩放比=1.000000");
    ASSERT_EQ(RowCount(), 3);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 7; ++col) EXPECT_EQ(Cell(row, col), kTccRows[row][col]) << row << "," << col;
    EXPECT_EQ(Dlg().m_view.RowCount(), 3) << "the trailing record is no row";

    // Frame counts of other real sheets in the packing tool's 13-line layout.
    const struct {
        const char* png;
        int rows;
    } sheets[] = {{"blocks9ss.png", 5}, {"baseResource.png", 47}, {"heropk.png", 43}, {"crystals.png", 12}};
    for (const auto& s : sheets) {
        ImportAndShow(Fixture(s.png));
        EXPECT_EQ(RowCount(), s.rows) << s.png;
        // The index column counts from 0, so the last of 47 rows reads 46.
        EXPECT_EQ(Cell(s.rows - 1, 0), std::to_wstring(s.rows - 1)) << s.png;
    }
}

TEST_F(SheetTest, ShowListsFormat3AndFormat0SheetsByTheirKeys)
{
    // The four sheets write their frames under different keys, yet must fill the same seven
    // columns. One row of each is compared in full, the others by count.
    const struct {
        const char* png;
        int rows;
        int row;                  // a row to look at
        const wchar_t* cells[7];  // its texts
    } sheets[] = {
        {"grossini-aliases.png", 14, 0, {L"0", L"grossini_dance_01.png", L"51", L"109", L"2", L"2", L"否"}},
        // Rotated, with textureRect's size written turned: the upright size is listed.
        {"grossini-generic.png",
         14,
         0,
         {L"0", L"grossini_dance_generic_01.png", L"85", L"121", L"2", L"125", L"是"}},
        {"grossini.png", 14, 0, {L"0", L"grossini_dance_01.png", L"51", L"109", L"347", L"1", L"否"}},
        {"hero0.png", 5, 0, {L"0", L"位图 1.png", L"20", L"10", L"0", L"0", L"否"}},
    };
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.png);
        ImportAndShow(Fixture(s.png));
        ASSERT_EQ(RowCount(), s.rows);
        for (int col = 0; col < 7; ++col) EXPECT_EQ(Cell(s.row, col), s.cells[col]) << col;
    }
}

TEST_F(SheetTest, ShowListsGeneratedRecords)
{
    WritePng(m_temp.Path(L"sheet.png"), 64, 64, kBlue);
    // c.png does not fit the 64 x 64 sheet and has no height. It is listed all the same, with the
    // largest 32-bit int unchanged: the list shows what the descriptor says and does not clip it
    // to the picture.
    WriteDescriptor(m_temp.Path(L"sheet.plist"), {{"a.png", 0, 0, 10, 20, false},
                                                  {"b-2.png", 11, 0, 7, 9, true},
                                                  {"c.png", 30, 40, 2147483647, 0, false},
                                                  {"d.png", 0, 50, 1, 1, true}});
    ImportAndShow(m_temp.Path(L"sheet.png"));
    const wchar_t* const rows[4][7] = {
        {L"0", L"a.png", L"10", L"20", L"0", L"0", L"否"},
        {L"1", L"b-2.png", L"7", L"9", L"11", L"0", L"是"},
        {L"2", L"c.png", L"2147483647", L"0", L"30", L"40", L"否"},
        {L"3", L"d.png", L"1", L"1", L"0", L"50", L"是"},
    };
    ASSERT_EQ(RowCount(), 4);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 7; ++col) EXPECT_EQ(Cell(row, col), rows[row][col]) << row << "," << col;
}

TEST_F(SheetTest, EveryFrameOfAPropertyListIsARow)
{
    WritePng(m_temp.Path(L"sheet.png"), 64, 64, kBlue);
    // One block and only the closing lines: a well-formed property list of one frame.
    WriteDescriptor(m_temp.Path(L"sheet.plist"), {{"only.png", 1, 2, 3, 4, false}}, false);
    ImportAndShow(m_temp.Path(L"sheet.png"));
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(0, 1), L"only.png");
    EXPECT_EQ(Text(IDC_INFO), L"宽=64.000000    高=64.000000    缩放比=1.000000");

    // No frame at all: nothing to list, and the window says so.
    WriteDescriptor(m_temp.Path(L"sheet.plist"), {}, false);
    ImportAndShow(m_temp.Path(L"sheet.png"));
    // The same path was shown a moment ago with one row, so the file has to be read again and the
    // old row removed.
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Text(IDC_INFO), L"plist中没有图片信息...");
}

TEST_F(SheetTest, AFileCutShortIsReadByLinePositionWithoutItsLastRecord)
{
    WritePng(m_temp.Path(L"sheet.png"), 64, 64, kBlue);
    // Two records are written and the file is cut short, so one row is left: the last record is
    // dropped although it is complete.
    WriteDescriptor(m_temp.Path(L"sheet.plist"), {{"a.png", 1, 2, 3, 4, false}, {"b.png", 5, 6, 7, 8, true}},
                    false, false);
    ImportAndShow(m_temp.Path(L"sheet.png"));
    ASSERT_EQ(RowCount(), 1) << "the positional reader's last record is no row";
    EXPECT_EQ(Cell(0, 1), L"a.png");

    // With a single record the dropped one is all there is, which gives the same message as a list
    // without frames.
    WriteDescriptor(m_temp.Path(L"sheet.plist"), {{"only.png", 1, 2, 3, 4, false}}, false, false);
    ImportAndShow(m_temp.Path(L"sheet.png"));
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Text(IDC_INFO), L"plist中没有图片信息...");
}

TEST_F(SheetTest, ShowingTwiceRebuildsTheListAndClearsTheMark)
{
    ImportAndShow(Fixture("tcc_issue_1.png"));
    DoubleClickRow(1);
    // Without a mark to begin with, NoMark() below would prove nothing.
    ASSERT_NE(Dlg().m_view.Mark().w, 0);
    // Shows again without a new import. Three rows, not six, mean that the list was emptied before
    // it was filled.
    Click(IDC_SHOW);
    EXPECT_EQ(RowCount(), 3);
    EXPECT_TRUE(NoMark());
    EXPECT_EQ(Cell(2, 1), L"tcc_grossini_dance_08.png");
}

// A global, because the hook is a plain function pointer and cannot carry a capture.
HCURSOR g_cursorWhileReading = nullptr;

// Takes the place of the descriptor reader: it notes the cursor in the middle of a show, then
// passes the call on, so the show runs to its usual result.
DescriptorRead ReadNotingTheCursor(const CString& plistPath, const CString& pngName)
{
    g_cursorWhileReading = GetCursor();
    return ReadSheetDescriptor(plistPath, pngName);
}

TEST_F(SheetTest, AShowShowsTheWaitCursorUntilItEnds)
{
    const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    // Sets a known cursor first, so that the one seen after the show can be compared with it. The
    // cursor found here is put back at the end.
    const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    const HCURSOR arrow = GetCursor();
    ASSERT_NE(arrow, wait);
    // The hook must be in place before the show, since that is when the descriptor is read.
    Dlg().m_pfnReadDescriptor = &ReadNotingTheCursor;
    ImportAndShow(Fixture("tcc_issue_1.png"));
    // Has to be read before the next line, which changes the cursor again.
    const HCURSOR after = GetCursor();
    SetCursor(before);
    EXPECT_EQ(RowCount(), 3);
    EXPECT_EQ(g_cursorWhileReading, wait) << "while the descriptor is read";
    EXPECT_EQ(after, arrow) << "the cursor of before once the show ended";
}

TEST_F(SheetTest, ShowBeforeImportSaysNothingIsLoaded)
{
    Click(IDC_SHOW);
    EXPECT_EQ(Text(IDC_INFO), L"未载入PNG/PLIST!");
    EXPECT_EQ(RowCount(), 0);
    // A scale of 0 means that no show has taken place; after a sheet that failed to load it is 1
    // instead.
    EXPECT_EQ(Dlg().m_view.Scale(), 0.0f);
}

TEST_F(SheetTest, AMissingDescriptorIsReportedAndTheSheetStillDrawn)
{
    WritePng(m_temp.Path(L"alone.png"), 100, 80, kBlue);
    ImportAndShow(m_temp.Path(L"alone.png"));
    EXPECT_EQ(Text(IDC_INFO), L"读取plist错误...");
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Dlg().m_view.Width(), 100.0f);
    windriver::Capture cap = Paint();
    // The middle of the 100 x 80 sheet, drawn at scale 1 from client (20, 50). A missing
    // descriptor costs the rows, not the picture.
    EXPECT_EQ(cap.At(20 + 50, 50 + 40), kBlue);
}

TEST_F(SheetTest, ASheetThatCannotBeLoadedIsSaidAndTheRowsAreStillListed)
{
    // The path exists but cannot be read as a file, unlike missing.png, which does not exist at
    // all.
    m_temp.SubDir(L"folder.png");  // a folder named like a sheet
    const struct {
        const wchar_t* png;
        const char* bytes;  // null: no such file
    } cases[] = {
        {L"broken.png", "not a picture at all"},
        {L"cut.png", "\x89PNG\r\n\x1a\n"},  // a PNG cut after its signature
        {L"missing.png", nullptr},
        {L"folder.png", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.png);
        const std::wstring png = m_temp.Path(c.png);
        if (c.bytes) WriteBytes(png, c.bytes);
        // Cuts "png" and keeps the dot, the way the window itself derives the descriptor's path.
        std::wstring plist = png.substr(0, png.size() - 3) + L"plist";
        // The descriptor is sound in each case, so both rows must appear although the picture
        // fails.
        WriteDescriptor(plist, {{"a.png", 0, 0, 5, 5, false}, {"b.png", 6, 0, 5, 5, false}});
        ImportAndShow(png);
        EXPECT_EQ(Text(IDC_INFO), L"读取PNG错误...");
        EXPECT_EQ(RowCount(), 2);
        EXPECT_EQ(Dlg().m_view.Scale(), 1.0f);
        windriver::Capture cap = Paint();
        // (21, 51) would be inside the sheet's top left corner; the dialog's own background there
        // means nothing was painted.
        EXPECT_EQ(cap.At(21, 51), GetSysColor(COLOR_BTNFACE)) << "nothing drawn";
    }
}

// Neither file exists. Each failure alone has its own message, and here the one about the PNG must
// win over the one about the plist.
TEST_F(SheetTest, WhenBothFilesFailTheSheetsMessageIsShown)
{
    ImportAndShow(m_temp.Path(L"nothing.png"));
    EXPECT_EQ(Text(IDC_INFO), L"读取PNG错误...");
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(SheetTest, ADescriptorWithoutSpritesIsSaid)
{
    WritePng(m_temp.Path(L"sheet.png"), 64, 64, kBlue);
    // None of these holds a frame. The second is a UTF-16 byte-order mark followed by half of a
    // two-byte unit. The file itself can be read, so the message speaks of missing sprites and not
    // of a read error.
    for (const char* bytes : {"", "\xff\xfe<", "plain text\nof a few\nlines\n"}) {
        WriteBytes(m_temp.Path(L"sheet.plist"), bytes);
        ImportAndShow(m_temp.Path(L"sheet.png"));
        EXPECT_EQ(Text(IDC_INFO), L"plist中没有图片信息...");
        EXPECT_EQ(RowCount(), 0);
    }
}

TEST_F(SheetTest, TheSheetIsDrawnAtItsPlaceScaledOrNot)
{
    const struct {
        int width, height;
        // The smaller ratio decides, against a space of 800 x 600: for 500 x 900 it is 600 / 900,
        // and 500 * 0.6667 = 333.3 is cut to 333.
        int drawnW, drawnH;  // trunc(size x scale)
        int edge;            // how far inside the edges the sheet's own colour is sure
    } sheets[] = {
        // Scaled drawing interpolates at the borders (GDI+'s default quality), so the
        // outermost drawn pixel of a scaled sheet may be partly transparent.
        {300, 200, 300, 200, 0},   // fits: scale 1, every pixel exact
        {1000, 500, 800, 400, 1},  // scale 0.8
        {500, 900, 333, 600, 1},   // scale 0.6666667
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (const auto& s : sheets) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        // The width in the name gives each sheet a file of its own. No descriptor is written,
        // which does not keep the sheet from being drawn.
        std::wstring png = m_temp.Path(L"s" + std::to_wstring(s.width) + L".png");
        WritePng(png, s.width, s.height, kBlue);
        ImportAndShow(png);
        windriver::Capture cap = Paint();
        // Both ends are inclusive: a drawn width of 333 covers client columns 20 to 352.
        const int left = 20, top = 50, right = 20 + s.drawnW - 1, bottom = 50 + s.drawnH - 1;
        // Just inside every corner, and just outside every side.
        EXPECT_EQ(cap.At(left + s.edge, top + s.edge), kBlue);
        EXPECT_EQ(cap.At(right - s.edge, top + s.edge), kBlue);
        EXPECT_EQ(cap.At(left + s.edge, bottom - s.edge), kBlue);
        EXPECT_EQ(cap.At(right - s.edge, bottom - s.edge), kBlue);
        EXPECT_EQ(cap.At(left - 1, top + 10), face);
        EXPECT_EQ(cap.At(left + 10, top - 1), face);
        EXPECT_EQ(cap.At(right + 1, top + 10), face);
        EXPECT_EQ(cap.At(left + 10, bottom + 1), face);
    }
    Click(IDC_CLEAR);
    // (120, 100) past the origin was blue for the sheets above, so the background colour here
    // comes from the clear.
    windriver::Capture cleared = Paint();
    EXPECT_EQ(cleared.At(20 + 100, 50 + 100), face) << "no sheet after clear";
}

TEST_F(SheetTest, TheShownSheetStaysWhenAnotherOneIsImportedFromElsewhere)
{
    // Two folders, the same file name, different pictures; the current directory
    // ends up in the second one, as an open-file dialog may leave it.
    std::wstring a = m_temp.SubDir(L"a"), b = m_temp.SubDir(L"b");
    WritePng(a + L"\\sheet.png", 200, 100, kBlue);
    WriteDescriptor(a + L"\\sheet.plist", {{"a.png", 0, 0, 10, 10, false}, {"b.png", 20, 0, 10, 10, false}});
    WritePng(b + L"\\sheet.png", 200, 100, kGreen);
    WriteDescriptor(b + L"\\sheet.plist", {{"x.png", 0, 0, 10, 10, false}});
    // The current directory belongs to the whole process, so it is saved here and put back before
    // the expectations run.
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);

    ImportAndShow(a + L"\\sheet.png");
    EXPECT_EQ(Dlg().m_strImagePath, CString((a + L"\\sheet.png").c_str()));
    // Import without show: the file name and descriptor path move on to folder b, while picture
    // and rows stay with folder a until the next show.
    Import(b + L"\\sheet.png");
    SetCurrentDirectoryW(b.c_str());
    // Painted while the current directory is folder b. A sheet opened by its bare name would come
    // out green here.
    windriver::Capture cap = Paint();
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(cap.At(20 + 100, 50 + 50), kBlue) << "still the sheet of folder a";
    EXPECT_EQ(Text(IDC_FILE_NAME), L"sheet.png");
    EXPECT_EQ(Dlg().m_strPlistPath, CString((b + L"\\sheet.plist").c_str()));
    EXPECT_EQ(RowCount(), 2) << "the list is still folder a's";

    Click(IDC_SHOW);
    EXPECT_EQ(Paint().At(20 + 100, 50 + 50), kGreen);
}

// Three characters are cut whatever the extension is: "hero.jpeg" loses "peg" and becomes "hero.j"
// + "plist". The cut does not look at the case of the letters either. The test creates none of
// these files.
TEST_F(SheetTest, ImportDerivesTheDescriptorPathByCuttingThreeCharacters)
{
    const struct {
        const wchar_t* chosen;
        const wchar_t* plist;
    } cases[] = {
        {L"C:\\sheets\\hero.png", L"C:\\sheets\\hero.plist"},
        {L"C:\\sheets\\hero.jpeg", L"C:\\sheets\\hero.jplist"},
        {L"C:\\s\\a.PNG", L"C:\\s\\a.plist"},
    };
    for (const auto& c : cases) {
        Import(c.chosen);
        EXPECT_EQ(Dlg().m_strPlistPath, c.plist);
        EXPECT_EQ(Dlg().m_strPngPath, c.chosen);
    }
    EXPECT_EQ(Text(IDC_FILE_NAME), L"a.PNG");
    // m_strImagePath is the path of the shown sheet, apart from m_strPngPath, the chosen one.
    EXPECT_TRUE(Dlg().m_strImagePath.IsEmpty()) << "import alone shows nothing";
}

// The real open-file dialog, worked from a second thread as a person would.
TEST_F(SheetTest, ImportThroughTheOpenFileDialog)
{
    std::wstring png = Fixture("tcc_issue_1.png");
    bool filled = false;
    // The click below blocks this thread while the dialog is open, so a second thread has to fill
    // the dialog in. `filled` is read after the join.
    std::thread person([&] { filled = windriver::FillFileDialog(GetCurrentProcessId(), png, 15000); });
    Click(IDC_IMPORT);  // returns when the dialog has ended
    person.join();
    ASSERT_TRUE(filled) << "no open-file dialog appeared";
    EXPECT_EQ(Text(IDC_FILE_NAME), L"tcc_issue_1.png");
    EXPECT_EQ(Dlg().m_strPngName, L"tcc_issue_1.png");
    EXPECT_EQ(std::wstring(Dlg().m_strPlistPath), png.substr(0, png.size() - 3) + L"plist");
    Click(IDC_SHOW);
    EXPECT_EQ(RowCount(), 3);

    // Cancelled: nothing changes.
    std::thread canceller([&] {
        HWND dialog = windriver::WaitForFileDialog(GetCurrentProcessId(), 15000);
        // Posted and not sent, so this thread does not wait for the dialog to handle the command.
        if (dialog) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    Click(IDC_IMPORT);
    canceller.join();
    EXPECT_EQ(Dlg().m_strPngName, L"tcc_issue_1.png");
    EXPECT_EQ(RowCount(), 3);
}

TEST_F(SheetTest, AStartupFileIsImportedAndShownAtInitialisation)
{
    // The fixture's window is destroyed and replaced, because the startup file has to be set
    // before Create, whose initialisation imports and shows it.
    Dlg().DestroyWindow();
    m_dlg.reset(new CLumbrackDlg);
    m_dlg->SetStartupFile(Fixture("tcc_issue_1.png").c_str());
    ASSERT_TRUE(m_dlg->Create(IDD_MAIN));
    Pump();
    EXPECT_EQ(Text(IDC_FILE_NAME), L"tcc_issue_1.png");
    EXPECT_EQ(Text(IDC_INFO), L"宽=128.000000    高=256.000000    缩放比=1.000000");
    ASSERT_EQ(RowCount(), 3);
    EXPECT_EQ(Cell(1, 1), L"tcc_grossini_dance_05.png");

    // A relative path is taken from the current directory.
    Dlg().DestroyWindow();
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // Written by its full path, with no descriptor beside it, before the current directory
    // changes.
    WritePng(m_temp.Path(L"rel.png"), 40, 30, kBlue);
    SetCurrentDirectoryW(m_temp.Dir().c_str());
    m_dlg.reset(new CLumbrackDlg);
    m_dlg->SetStartupFile(L"rel.png");
    ASSERT_TRUE(m_dlg->Create(IDD_MAIN));
    // The directory is put back as soon as Create returns. The later paint therefore works only if
    // the relative name was turned into a full path during creation.
    SetCurrentDirectoryW(previous);
    Pump();
    EXPECT_EQ(Text(IDC_FILE_NAME), L"rel.png");
    EXPECT_EQ(Text(IDC_INFO), L"读取plist错误...");
    // The stored path is absolute although "rel.png" was given.
    EXPECT_EQ(std::wstring(Dlg().m_strImagePath), m_temp.Path(L"rel.png"));
    EXPECT_EQ(Paint().At(20 + 5, 50 + 5), kBlue);
}

}  // namespace
}  // namespace viewertest
