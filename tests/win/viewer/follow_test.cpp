// The shown sheet follows its files: written by this process (inside Wine, so that
// the share modes of the viewer's handles count), each republish is shown again
// once, with the selection and the mark still on their sprite.

#include "tests/win/viewer/viewertest.h"

#include <fstream>
#include <iterator>
#include <sstream>


namespace viewertest {
namespace {

const COLORREF kRed = RGB(200, 30, 30);
const COLORREF kBlue = RGB(20, 60, 200);

// Long enough for the quiet period, the watch and a show, with room to spare.
const int kShowWithinMs = 3000;
// How long the window is watched for a show that must not come: several quiet
// periods.
const int kNoShowMs = 1000;

std::string ReadAll(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FollowTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        m_png = m_temp.Path(L"sheet.png");
        m_plist = m_temp.Path(L"sheet.plist");
    }

    // A PNG's bytes, made in a folder that is not watched.
    std::string PngBytes(int width, int height, COLORREF colour)
    {
        const std::wstring path = m_scratch.Path(L"made.png");
        EXPECT_TRUE(WritePng(path, width, height, colour));
        return ReadAll(path);
    }
    std::string DescriptorBytes(const std::vector<Frame>& frames)
    {
        const std::wstring path = m_scratch.Path(L"made.plist");
        EXPECT_TRUE(WriteDescriptor(path, frames));
        return ReadAll(path);
    }

    // Writes the file in place, opened as a packer opens it: for writing, sharing
    // nothing. The open fails if the viewer holds the file in any way.
    static void WriteInPlace(const std::wstring& path, const std::string& bytes)
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE)
            << "cannot write " << std::string(path.begin(), path.end()) << ", error " << GetLastError();
        DWORD written = 0;
        const BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
        ASSERT_TRUE(ok && written == bytes.size());
    }
    // Writes a temporary file beside `path` and renames it over `path`.
    void ReplaceByRename(const std::wstring& path, const std::string& bytes)
    {
        const std::wstring temp = path + L".tmp";
        WriteInPlace(temp, bytes);
        ASSERT_TRUE(MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
            << "rename over the file refused, error " << GetLastError();
    }

    // Pumps messages until the window has shown `shows` times in all, then for
    // kNoShowMs more to see that no other show follows; true when it got there.
    bool ShowsReach(int shows)
    {
        const bool reached = PumpUntil([&] { return Dlg().m_nShows >= shows; }, kShowWithinMs);
        PumpUntil([] { return false; }, kNoShowMs);
        return reached;
    }
    // Pumps messages for kNoShowMs; true when the window showed nothing more than
    // `shows` times in all.
    bool NoShowBeyond(int shows)
    {
        PumpUntil([] { return false; }, kNoShowMs);
        return Dlg().m_nShows == shows;
    }

    // The first sheet: 64 x 32, three sprites; "b" selected and marked.
    void ShowFirstSheet()
    {
        WriteInPlace(m_png, PngBytes(64, 32, kRed));
        WriteInPlace(m_plist, DescriptorBytes(kFirst));
        ImportAndShow(m_png);
        ASSERT_EQ(Dlg().m_nShows, 1);
        ASSERT_EQ(RowCount(), 3);
        DoubleClickRow(1);
        ASSERT_EQ(Dlg().m_view.MarkedRow(), 1);
        ASSERT_EQ(SelectedName(), L"b.png");
    }

    std::wstring SelectedName() const
    {
        const int row =
            int(::SendMessageW(Item(IDC_SPRITE_LIST), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
        return row < 0 ? L"(none)" : Cell(row, 1);
    }
    std::string MarkedName() const
    {
        const int row = Dlg().m_view.MarkedRow();
        return row < 0 ? "(none)" : Dlg().m_view.SpriteAt(row).name;
    }
    const CLumbrackDlg& Dlg() const { return *m_dlg; }
    using ViewerTest::Dlg;

    const std::vector<Frame> kFirst = {
        {"a.png", 0, 0, 10, 10, false}, {"b.png", 10, 0, 12, 8, false}, {"c.png", 30, 0, 4, 4, false}};
    // "b" moved to another rectangle and another row.
    const std::vector<Frame> kSecond = {{"new.png", 0, 20, 6, 6, false},
                                        {"a.png", 0, 0, 10, 10, false},
                                        {"c.png", 30, 0, 4, 4, false},
                                        {"b.png", 40, 10, 20, 12, false}};

    TempDir m_scratch;
    std::wstring m_png, m_plist;
};

TEST_F(FollowTest, EachRepublishIsShownOnceKeepingTheSelectedSprite)
{
    ShowFirstSheet();
    const MarkRect firstMark = Dlg().m_view.Mark();

    // The PNG rewritten in place, larger: the new size is shown, the rows and the
    // user's place stay.
    WriteInPlace(m_png, PngBytes(128, 64, kBlue));
    ASSERT_TRUE(ShowsReach(2));
    EXPECT_EQ(Dlg().m_nShows, 2);
    EXPECT_EQ(Dlg().m_view.Width(), 128.0f);
    EXPECT_EQ(Text(IDC_INFO).rfind(L"宽=128.000000    高=64.000000", 0), 0u) << Text(IDC_INFO).c_str();
    EXPECT_EQ(RowCount(), 3);
    EXPECT_EQ(SelectedName(), L"b.png");
    EXPECT_EQ(MarkedName(), "b.png");

    // The descriptor replaced by a rename: "b" now on row 3, at its new rectangle.
    ReplaceByRename(m_plist, DescriptorBytes(kSecond));
    ASSERT_TRUE(ShowsReach(3));
    EXPECT_EQ(Dlg().m_nShows, 3);
    ASSERT_EQ(RowCount(), 4);
    EXPECT_EQ(Cell(0, 1), L"new.png");
    EXPECT_EQ(SelectedName(), L"b.png");
    EXPECT_EQ(Cell(3, 4), L"40");
    EXPECT_EQ(MarkedName(), "b.png");
    EXPECT_EQ(Dlg().m_view.MarkedRow(), 3);
    EXPECT_NE(Dlg().m_view.Mark().x, firstMark.x) << "the mark is on the sprite's new rectangle";

    // Both files in a burst (the PNG twice): one show, of the last content.
    WriteInPlace(m_png, PngBytes(96, 48, kRed));
    Sleep(40);
    ReplaceByRename(m_plist, DescriptorBytes(kFirst));
    Sleep(40);
    WriteInPlace(m_png, PngBytes(80, 40, kRed));
    ASSERT_TRUE(ShowsReach(4));
    EXPECT_EQ(Dlg().m_nShows, 4) << "one show per burst";
    EXPECT_EQ(Dlg().m_view.Width(), 80.0f);
    EXPECT_EQ(RowCount(), 3);
    EXPECT_EQ(SelectedName(), L"b.png");
    EXPECT_EQ(Dlg().m_view.MarkedRow(), 1);

    // A sprite that is gone takes the selection and the mark with it.
    ReplaceByRename(m_plist, DescriptorBytes({{"a.png", 0, 0, 10, 10, false}}));
    ASSERT_TRUE(ShowsReach(5));
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(SelectedName(), L"(none)");
    EXPECT_TRUE(NoMark());
}

TEST_F(FollowTest, AHalfWrittenSheetIsShownAsSuchAndTheNextWriteShowsItWhole)
{
    ShowFirstSheet();
    const std::string whole = PngBytes(100, 50, kBlue);
    WriteInPlace(m_png, whole.substr(0, whole.size() / 2));
    ASSERT_TRUE(ShowsReach(2));
    EXPECT_EQ(Dlg().m_nShows, 2);
    EXPECT_EQ(Text(IDC_INFO), L"读取PNG错误...");
    EXPECT_EQ(RowCount(), 3) << "the descriptor is still read";
    EXPECT_EQ(SelectedName(), L"b.png");

    WriteInPlace(m_png, whole);
    ASSERT_TRUE(ShowsReach(3));
    EXPECT_EQ(Dlg().m_nShows, 3);
    EXPECT_EQ(Text(IDC_INFO).rfind(L"宽=100.000000    高=50.000000", 0), 0u) << Text(IDC_INFO).c_str();
    EXPECT_EQ(SelectedName(), L"b.png");
    EXPECT_EQ(MarkedName(), "b.png");
}

TEST_F(FollowTest, OnlyTheSheetsOwnFilesCountWhateverTheirCase)
{
    ShowFirstSheet();
    // Other files of the folder, and a file of a similar name, change nothing.
    WriteInPlace(m_temp.Path(L"other.png"), PngBytes(8, 8, kRed));
    WriteInPlace(m_temp.Path(L"sheet.png.bak"), "x");
    WriteInPlace(m_temp.Path(L"sheet2.plist"), "x");
    EXPECT_TRUE(NoShowBeyond(1));

    // A JSON descriptor beside the sheet is one of its files too, in any case.
    WriteInPlace(m_temp.Path(L"SHEET.Json"), "{}");
    EXPECT_TRUE(ShowsReach(2));

    const std::vector<std::wstring> names = {L"sheet.png", L"Sheet.PLIST"};
    EXPECT_TRUE(IsWatchedName(L"SHEET.png", 9, names));
    EXPECT_TRUE(IsWatchedName(L"sheet.plist", 11, names));
    EXPECT_TRUE(IsWatchedName(L"sheet.plistX", 11, names)) << "only `length` characters count";
    EXPECT_FALSE(IsWatchedName(L"sheet.pn", 8, names));
    EXPECT_FALSE(IsWatchedName(L"asheet.png", 10, names));
}

TEST_F(FollowTest, ClearANewImportAndClosingStopTheWatch)
{
    ShowFirstSheet();
    ASSERT_TRUE(Dlg().m_watch.IsWatching());
    Click(IDC_CLEAR);
    EXPECT_FALSE(Dlg().m_watch.IsWatching());
    WriteInPlace(m_png, PngBytes(32, 32, kBlue));
    EXPECT_TRUE(NoShowBeyond(1)) << "no show after clear";

    ImportAndShow(m_png);
    ASSERT_EQ(Dlg().m_nShows, 2);
    ASSERT_TRUE(Dlg().m_watch.IsWatching());
    // A change already noticed but not yet shown is dropped by the import too.
    WriteInPlace(m_plist, DescriptorBytes(kSecond));
    PumpUntil([] { return false; }, 50);
    Import(m_temp.Path(L"elsewhere.png"));
    EXPECT_FALSE(Dlg().m_watch.IsWatching());
    EXPECT_TRUE(NoShowBeyond(2)) << "no show after a new import";

    Click(IDC_SHOW);  // the new import is shown (it has no files) and watched
    ASSERT_EQ(Dlg().m_nShows, 3);
    EXPECT_TRUE(Dlg().m_watch.IsWatching());
    Dlg().DestroyWindow();
    EXPECT_FALSE(Dlg().m_watch.IsWatching());
    // Nothing holds the folder: it can be renamed away.
    const std::wstring moved = m_temp.Dir() + L"-moved";
    ASSERT_TRUE(MoveFileExW(m_temp.Dir().c_str(), moved.c_str(), 0)) << GetLastError();
    MoveFileExW(moved.c_str(), m_temp.Dir().c_str(), 0);
}

TEST_F(FollowTest, AReshowWaitsWhileADialogOrAMenuIsOpen)
{
    ShowFirstSheet();
    const struct {
        const char* what;
        void (*open)(HWND);
        void (*close)(HWND);
    } blockers[] = {
        // A modal dialog disables its owner while it runs.
        {"dialog", [](HWND w) { EnableWindow(w, FALSE); }, [](HWND w) { EnableWindow(w, TRUE); }},
        // A menu of the window (popup or system menu) runs between these two.
        {"menu", [](HWND w) { SendMessageW(w, WM_ENTERMENULOOP, TRUE, 0); },
         [](HWND w) { SendMessageW(w, WM_EXITMENULOOP, TRUE, 0); }},
    };
    int shows = 1;
    int width = 40;
    for (const auto& b : blockers) {
        SCOPED_TRACE(b.what);
        b.open(Dlg().m_hWnd);
        width += 8;
        WriteInPlace(m_png, PngBytes(width, 20, kBlue));
        EXPECT_TRUE(NoShowBeyond(shows)) << "shown while open";
        b.close(Dlg().m_hWnd);
        EXPECT_TRUE(ShowsReach(shows + 1)) << "not shown once closed";
        ++shows;
        EXPECT_EQ(Dlg().m_nShows, shows);
        EXPECT_EQ(Dlg().m_view.Width(), float(width));
    }
}

}  // namespace
}  // namespace viewertest
