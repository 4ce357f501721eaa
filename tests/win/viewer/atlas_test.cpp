// Sheets of every descriptor format in the window: opened from the sheet or from the
// descriptor, the descriptor found beside the sheet or in its folder, the page of a
// multi-page descriptor, the open-file dialog's filter, and a rewritten atlas shown
// again.

#include "tests/win/viewer/viewertest.h"

#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/pump.h"

namespace viewertest {
namespace {

const COLORREF kRed = RGB(200, 30, 30);
const COLORREF kBlue = RGB(20, 60, 200);

// A Starling atlas as packers write it: a comment before the declaration; the first
// sprite lies turned (its width and height are as it lies on the sheet).
const char kStarling[] =
    "<!-- made by a packer -->\n"
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<TextureAtlas imagePath=\"hero.png\" width=\"64\" height=\"32\">\n"
    "  <SubTexture name=\"hero &amp; co/run_01\" x=\"1\" y=\"2\" width=\"20\" height=\"10\" rotated=\"true\"/>\n"
    "  <SubTexture name=\"coin\" x=\"30\" y=\"4\" width=\"8\" height=\"9\"/>\n"
    "</TextureAtlas>\n";

// Unity's text sheet: y counts from the bottom of the 64 x 32 sheet.
const char kUnity[] =
    "# Sprite sheet data for Unity.\n"
    ":format=40300\n"
    ":texture=tiles.png\n"
    ":size=64x32\n"
    ":pivotpoints=enabled\n"
    ":borders=disabled\n"
    "\n"
    "grass%3Bdark;2;14;30;16; 0.5;0.5; 0;0;0;0\n"
    "water;40;0;20;10; 0.5;0.5; 0;0;0;0\n";

// A libGDX atlas of two pages.
const char kTwoPages[] =
    "game.png\n"
    "size: 64, 32\n"
    "format: RGBA8888\n"
    "filter: Linear, Linear\n"
    "repeat: none\n"
    "knight\n"
    "  rotate: false\n"
    "  xy: 1, 1\n"
    "  size: 10, 12\n"
    "  orig: 10, 12\n"
    "  offset: 0, 0\n"
    "  index: -1\n"
    "\n"
    "game2.png\n"
    "size: 32, 32\n"
    "format: RGBA8888\n"
    "filter: Linear, Linear\n"
    "repeat: none\n"
    "tree\n"
    "  rotate: true\n"
    "  xy: 2, 3\n"
    "  size: 6, 14\n"
    "  orig: 6, 14\n"
    "  offset: 0, 0\n"
    "  index: -1\n"
    "rock\n"
    "  rotate: false\n"
    "  xy: 20, 20\n"
    "  size: 5, 4\n"
    "  orig: 5, 4\n"
    "  offset: 0, 0\n"
    "  index: -1\n";

// Godot's JSON sheet of one texture.
const char kGodot[] =
    "{\"textures\": [{\"image\": \"level.png\", \"size\": {\"w\": 48, \"h\": 24},\n"
    "  \"sprites\": [{\"filename\": \"door\", \"region\": {\"x\": 3, \"y\": 4, \"w\": 10, \"h\": 12},\n"
    "               \"margin\": {\"x\": 0, \"y\": 0, \"w\": 0, \"h\": 0}}]}]}\n";

std::string ReadAll(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AtlasTest : public ViewerTest {
protected:
    // The row's cells from the name on: name, w, h, x, y, rotated.
    std::vector<std::wstring> Row(int row) const
    {
        std::vector<std::wstring> cells;
        for (int col = 1; col < 7; ++col) cells.push_back(Cell(row, col));
        return cells;
    }
    void Write(const std::wstring& name, const std::string& text)
    {
        ASSERT_TRUE(WriteBytes(m_temp.Path(name), text)) << "cannot write the test's file";
    }
    // What "导入PNG" followed by a choice of `path` does, then "显示图像".
    void OpenAndShow(const std::wstring& path)
    {
        Dlg().ImportFile(CString(path.substr(path.find_last_of(L"\\/") + 1).c_str()), path.c_str());
        Click(IDC_SHOW);
    }
};

using Cells = std::vector<std::wstring>;

TEST_F(AtlasTest, AStarlingSheetOpenedFromItsPng)
{
    ASSERT_TRUE(WritePng(m_temp.Path(L"hero.png"), 64, 32, kBlue));
    Write(L"hero.xml", kStarling);
    ImportAndShow(m_temp.Path(L"hero.png"));
    EXPECT_EQ(Text(IDC_INFO), L"宽=64.000000    高=32.000000    缩放比=1.000000");
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(Row(0), (Cells{L"hero & co/run_01", L"10", L"20", L"1", L"2", L"是"}));
    EXPECT_EQ(Row(1), (Cells{L"coin", L"8", L"9", L"30", L"4", L"否"}));
    EXPECT_EQ(std::wstring(Dlg().m_strDescriptorPath), m_temp.Path(L"hero.xml"));
}

TEST_F(AtlasTest, AUnitySheetOpenedFromItsPng)
{
    ASSERT_TRUE(WritePng(m_temp.Path(L"tiles.png"), 64, 32, kBlue));
    Write(L"tiles.tpsheet", kUnity);
    ImportAndShow(m_temp.Path(L"tiles.png"));
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(Row(0), (Cells{L"grass;dark", L"30", L"16", L"2", L"2", L"否"})) << "top = 32 - 14 - 16";
    EXPECT_EQ(Row(1), (Cells{L"water", L"20", L"10", L"40", L"22", L"否"}));
}

TEST_F(AtlasTest, TheSecondPageOfALibGdxAtlasFoundFromItsPng)
{
    ASSERT_TRUE(WritePng(m_temp.Path(L"game.png"), 64, 32, kRed));
    ASSERT_TRUE(WritePng(m_temp.Path(L"game2.png"), 32, 32, kBlue));
    Write(L"game.atlas", kTwoPages);
    ImportAndShow(m_temp.Path(L"game2.png"));
    EXPECT_EQ(Text(IDC_FILE_NAME), L"game2.png");
    EXPECT_EQ(Text(IDC_INFO), L"宽=32.000000    高=32.000000    缩放比=1.000000");
    ASSERT_EQ(RowCount(), 2) << "page 2's rows alone";
    EXPECT_EQ(Row(0), (Cells{L"tree", L"6", L"14", L"2", L"3", L"是"}));
    EXPECT_EQ(Row(1), (Cells{L"rock", L"5", L"4", L"20", L"20", L"否"}));
    EXPECT_EQ(std::wstring(Dlg().m_strDescriptorPath), m_temp.Path(L"game.atlas"));

    // The first page's PNG shows the first page.
    ImportAndShow(m_temp.Path(L"game.png"));
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(0, 1), L"knight");
}

TEST_F(AtlasTest, AnAtlasNamedOnTheCommandLineShowsItsFirstPage)
{
    ASSERT_TRUE(WritePng(m_temp.Path(L"game.png"), 64, 32, kRed));
    ASSERT_TRUE(WritePng(m_temp.Path(L"game2.png"), 32, 32, kBlue));
    Write(L"game.atlas", kTwoPages);
    Dlg().DestroyWindow();
    m_dlg.reset(new CLumbrackDlg);
    m_dlg->SetStartupFile(m_temp.Path(L"game.atlas").c_str());
    ASSERT_TRUE(m_dlg->Create(IDD_MAIN));
    Pump();
    EXPECT_EQ(Text(IDC_FILE_NAME), L"game.png") << "the label names the image shown";
    EXPECT_EQ(Text(IDC_INFO), L"宽=64.000000    高=32.000000    缩放比=1.000000");
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Row(0), (Cells{L"knight", L"10", L"12", L"1", L"1", L"否"}));
    EXPECT_EQ(Paint().At(20 + 5, 50 + 5), kRed);
}

TEST_F(AtlasTest, ADescriptorWhoseImageIsMissingListsItsRows)
{
    Write(L"hero.xml", kStarling);
    OpenAndShow(m_temp.Path(L"hero.xml"));
    EXPECT_EQ(Text(IDC_FILE_NAME), L"hero.png");
    EXPECT_EQ(Text(IDC_INFO), L"读取PNG错误...");
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(1, 1), L"coin");
}

TEST_F(AtlasTest, AFileThatNoReaderReadsIsNotADescriptor)
{
    ASSERT_TRUE(WritePng(m_temp.Path(L"notes.png"), 40, 20, kBlue));
    Write(L"notes.json", "{\"title\": \"a JSON file of something else\"}");
    Write(L"notes.css", "body { color: red; }\n");
    ImportAndShow(m_temp.Path(L"notes.png"));
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Text(IDC_INFO), L"读取plist错误...") << "no descriptor was found";

    // Chosen itself, a file that is no descriptor is imported as an image would be.
    OpenAndShow(m_temp.Path(L"notes.css"));
    EXPECT_EQ(Text(IDC_FILE_NAME), L"notes.css");
    EXPECT_EQ(Text(IDC_INFO), L"读取PNG错误...");
    EXPECT_EQ(RowCount(), 0);
}

// The real open-file dialog: its first filter offers sheets and descriptors, and a
// Godot sheet chosen in it is shown with its image.
TEST_F(AtlasTest, AGodotSheetChosenInTheOpenFileDialog)
{
    ASSERT_TRUE(WritePng(m_temp.Path(L"level.png"), 48, 24, kBlue));
    Write(L"level.tpsheet", kGodot);
    const std::wstring path = m_temp.Path(L"level.tpsheet");
    std::wstring firstFilter;
    bool filled = false;
    std::thread person([&] {
        HWND dialog = windriver::WaitForFileDialog(GetCurrentProcessId(), 15000);
        if (!dialog) return;
        // The file-type box: the combo box whose first item is a filter's caption.
        for (HWND child = FindWindowExW(dialog, nullptr, L"ComboBox", nullptr); child;
             child = FindWindowExW(dialog, child, L"ComboBox", nullptr)) {
            wchar_t text[512] = {};
            if (SendMessageW(child, CB_GETLBTEXTLEN, 0, 0) < LRESULT(std::size(text)) &&
                SendMessageW(child, CB_GETLBTEXT, 0, LPARAM(text)) > 0 && wcsstr(text, L"(*.")) {
                firstFilter = text;
                break;
            }
        }
        filled = windriver::FillFileDialog(GetCurrentProcessId(), path, 15000);
    });
    Click(IDC_IMPORT);  // returns when the dialog has ended
    person.join();
    ASSERT_TRUE(filled) << "no open-file dialog appeared";
    EXPECT_EQ(firstFilter,
              L"图片和描述文件(*.png;*.plist;*.json;*.xml;*.atlas;*.tpsheet;*.tpset;*.paper2dsprites;*.css)");
    EXPECT_EQ(Text(IDC_FILE_NAME), L"level.png");
    Click(IDC_SHOW);
    EXPECT_EQ(Text(IDC_INFO), L"宽=48.000000    高=24.000000    缩放比=1.000000");
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Row(0), (Cells{L"door", L"10", L"12", L"3", L"4", L"否"}));
}

TEST_F(AtlasTest, ARewrittenAtlasIsShownAgain)
{
    ASSERT_TRUE(WritePng(m_temp.Path(L"game.png"), 64, 32, kRed));
    ASSERT_TRUE(WritePng(m_temp.Path(L"game2.png"), 32, 32, kBlue));
    Write(L"game.atlas", kTwoPages);
    ImportAndShow(m_temp.Path(L"game2.png"));
    ASSERT_EQ(RowCount(), 2);
    const int shows = Dlg().m_nShows;

    // The packer writes the atlas again with a third region on page 2.
    std::string again = kTwoPages;
    again += "bush\n  rotate: false\n  xy: 10, 24\n  size: 4, 4\n  orig: 4, 4\n  offset: 0, 0\n  index: -1\n";
    const std::wstring temp = m_temp.Path(L"game.atlas.tmp");
    ASSERT_TRUE(WriteBytes(temp, again));
    ASSERT_TRUE(MoveFileExW(temp.c_str(), m_temp.Path(L"game.atlas").c_str(), MOVEFILE_REPLACE_EXISTING));
    ASSERT_TRUE(PumpUntil([&] { return Dlg().m_nShows > shows; }, 3000)) << "the rewrite was not shown";
    ASSERT_EQ(RowCount(), 3);
    EXPECT_EQ(Cell(2, 1), L"bush");
    EXPECT_EQ(ReadAll(m_temp.Path(L"game.atlas")), again);
}

}  // namespace
}  // namespace viewertest
