// The animation preview: "播放动画" greyed or not by the sprite it is for; the
// preview opens with the sequence's name, "k / n" and speed in its title and the
// right number of frames; Space, Left and Right step the frames (a pixel on the
// screen equals the frame's pixel); Escape closes it; clearing the sheet, showing
// another or closing the main window closes every preview; a new show of the same
// files refreshes them; "导出动画..." writes the sequence as an animated PNG.

#include "tests/win/viewer/viewertest.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "model/spritemenu.h"
#include "tests/support/apngread.h"
#include "tests/support/pump.h"
#include "viewer/animpreview.h"

namespace viewertest {
namespace {

namespace fs = std::filesystem;

// Sheet pixel (x, y): opaque, every pixel of the 64 x 16 sheet its own colour.
UINT32 SheetPixel(int x, int y)
{
    return 0xFF000000u | UINT32(x * 4) << 16 | UINT32(y * 16) << 8 | UINT32(0x40 + x);
}
UINT32 OtherSheetPixel(int x, int y)
{
    return 0xFF000000u | UINT32(255 - x * 4) << 16 | UINT32(y * 8) << 8 | 0x11;
}

// Three 8 x 8 frames of "run" (listed out of order) and one sprite of no sequence.
const std::vector<Frame> kFrames = {
    {"run_2.png", 8, 0, 8, 8, false},
    {"run_1.png", 0, 0, 8, 8, false},
    {"solo.png", 24, 0, 8, 8, false},
    {"run_3.png", 16, 0, 8, 8, false},
};
// The sheet's x of step k's frame (run_1, run_2, run_3).
int FrameX(size_t step)
{
    return int(step) * 8;
}

// While it lives, answers every message box of this process (so that a failure
// shown in one ends the test instead of waiting for a person) and keeps its text.
class MessageBoxWatch {
public:
    MessageBoxWatch()
        : m_thread([this] {
              while (!m_stop) {
                  HWND box = windriver::WaitForWindow(GetCurrentProcessId(), L"#32770", nullptr, 0, [](HWND w) {
                      return GetDlgItem(w, IDOK) && GetDlgItem(w, 0xFFFF);
                  });
                  if (box) {
                      std::lock_guard<std::mutex> lock(m_mutex);
                      m_text += windriver::WindowText(GetDlgItem(box, 0xFFFF)) + L"\n";
                      PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
                  }
                  Sleep(50);
              }
          })
    {}
    ~MessageBoxWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    std::wstring Text()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::wstring m_text;
    std::thread m_thread;
};

class AnimTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        ASSERT_TRUE(WritePixels(m_temp.Path(L"sheet.png"), 64, 16, SheetPixel));
        ASSERT_TRUE(WriteDescriptor(m_temp.Path(L"sheet.plist"), kFrames));
        Dlg().m_menuHooks.trackMenu = [this](HMENU menu, POINT) {
            ++m_menuCalls;
            m_playEnabled = (GetMenuState(menu, kSpritePlayAnimation, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
            wchar_t text[32] = L"";
            GetMenuStringW(menu, kSpritePlayAnimation, text, 32, MF_BYCOMMAND);
            m_playText = text;
            return UINT(kSpritePlayAnimation);
        };
    }

    // "播放动画" chosen from the menu of row `row` (the keyboard's menu, for the selected row).
    void PlayRow(int row)
    {
        windriver::ListSelectItem(Item(IDC_SPRITE_LIST), row);
        Pump();
        SendMessageW(Dlg().m_hWnd, WM_CONTEXTMENU, WPARAM(Item(IDC_SPRITE_LIST)), LPARAM(-1));
        Pump();
    }
    int RowNamed(const std::wstring& name)
    {
        for (int row = 0; row < RowCount(); ++row)
            if (Cell(row, 1) == name) return row;
        return -1;
    }
    std::vector<CAnimPreview*> Previews() { return Dlg().m_previews.Windows(); }

    static void Key(HWND window, WPARAM key)
    {
        SendMessageW(window, WM_KEYDOWN, key, 1);
        SendMessageW(window, WM_KEYUP, key, 0xC0000001);
    }

    // The preview's pixel of frame pixel (u, v), as the screen shows it.
    static COLORREF ShownPixel(CAnimPreview& preview, int u, int v)
    {
        RedrawWindow(preview.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        RECT client;
        GetClientRect(preview.m_hWnd, &client);
        const double zoom = preview.Player().Zoom();
        const PreviewPlace place = PlacePreview(8, 8, zoom, client.right, client.bottom);
        const windriver::Capture shot = windriver::CaptureClient(preview.m_hWnd, true);
        const int x = place.left + int(u * zoom + zoom / 2), y = place.top + int(v * zoom + zoom / 2);
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return CLR_INVALID;
        return shot.At(x, y);
    }
    static COLORREF Expected(UINT32 (*pixel)(int, int), int x, int y)
    {
        const UINT32 argb = pixel(x, y);
        return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }

    int m_menuCalls = 0;
    bool m_playEnabled = false;
    std::wstring m_playText;
};

TEST_F(AnimTest, TheItemIsGreyedOnASpriteOfNoSequenceAndOpensAPreviewOnAFrame)
{
    ImportAndShow(m_temp.Path(L"sheet.png"));
    ASSERT_EQ(RowCount(), 4);
    PlayRow(RowNamed(L"solo.png"));
    ASSERT_EQ(m_menuCalls, 1);
    EXPECT_EQ(m_playText, L"播放动画");
    EXPECT_FALSE(m_playEnabled);
    EXPECT_TRUE(Previews().empty()) << "a greyed item does nothing";

    PlayRow(RowNamed(L"run_3.png"));
    ASSERT_EQ(m_menuCalls, 2);
    EXPECT_TRUE(m_playEnabled);
    ASSERT_EQ(Previews().size(), 1u);
    CAnimPreview& preview = *Previews()[0];
    EXPECT_TRUE(IsWindowVisible(preview.m_hWnd));
    EXPECT_EQ(GetWindow(preview.m_hWnd, GW_OWNER), Dlg().m_hWnd);
    EXPECT_TRUE(GetWindowLongW(preview.m_hWnd, GWL_STYLE) & WS_THICKFRAME);
    EXPECT_EQ(GetWindow(preview.m_hWnd, GW_CHILD), nullptr) << "no buttons";
    EXPECT_EQ(preview.Player().Steps(), 3u);
    EXPECT_EQ(preview.GetAnimation().names, (std::vector<std::string>{"run_1.png", "run_2.png", "run_3.png"}));

    // Paused, the title names the frame shown.
    Key(preview.m_hWnd, VK_SPACE);
    EXPECT_FALSE(preview.Player().Playing());
    const size_t k = preview.Player().Step();
    EXPECT_EQ(windriver::WindowText(preview.m_hWnd),
              L"run \u2014 " + std::to_wstring(k + 1) + L" / 3 \u2014 1\u00d7");
    // Right, Right, Left: the frames in order, round the loop, each drawn.
    const size_t expected[] = {(k + 1) % 3, (k + 2) % 3, (k + 1) % 3};
    const WPARAM keys[] = {VK_RIGHT, VK_RIGHT, VK_LEFT};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Key(preview.m_hWnd, keys[i]);
        ASSERT_EQ(preview.Player().Step(), expected[i]);
        EXPECT_EQ(windriver::WindowText(preview.m_hWnd),
                  L"run \u2014 " + std::to_wstring(expected[i] + 1) + L" / 3 \u2014 1\u00d7");
        for (const POINT p : {POINT{0, 0}, POINT{7, 7}, POINT{3, 5}})
            EXPECT_EQ(ShownPixel(preview, p.x, p.y), Expected(SheetPixel, FrameX(expected[i]) + p.x, p.y))
                << p.x << "," << p.y;
    }
    // + and - change the speed in the title.
    Key(preview.m_hWnd, VK_OEM_PLUS);
    EXPECT_EQ(windriver::WindowText(preview.m_hWnd),
              L"run \u2014 " + std::to_wstring(expected[2] + 1) + L" / 3 \u2014 1.5\u00d7");
    Key(preview.m_hWnd, VK_SUBTRACT);
    Key(preview.m_hWnd, VK_SUBTRACT);
    EXPECT_DOUBLE_EQ(preview.Player().Speed(), 0.5);

    // Space plays again: the timer moves the frames on by itself.
    Key(preview.m_hWnd, VK_SPACE);
    const size_t shown = preview.Player().Step();
    EXPECT_TRUE(PumpUntil([&] { return preview.Player().Step() != shown; }, 3000)) << "the frames do not move";

    // Escape closes it.
    const HWND window = preview.m_hWnd;
    Key(window, VK_ESCAPE);
    Pump();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(Previews().empty());
}

TEST_F(AnimTest, ClearingTheSheetClosesEveryPreview)
{
    ImportAndShow(m_temp.Path(L"sheet.png"));
    PlayRow(RowNamed(L"run_1.png"));
    PlayRow(RowNamed(L"run_2.png"));
    ASSERT_EQ(Previews().size(), 2u) << "several previews may be open";
    const HWND first = Previews()[0]->m_hWnd, second = Previews()[1]->m_hWnd;
    Click(IDC_CLEAR);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(Previews().empty());
}

TEST_F(AnimTest, AReloadOfTheSameFilesRefreshesAndAnotherSheetCloses)
{
    ImportAndShow(m_temp.Path(L"sheet.png"));
    PlayRow(RowNamed(L"run_1.png"));
    ASSERT_EQ(Previews().size(), 1u);
    CAnimPreview* preview = Previews()[0];
    Key(preview->m_hWnd, VK_SPACE);  // paused on a frame
    const size_t k = preview->Player().Step();

    // The packer writes the sheet again: the same frame shows the new pixels.
    ASSERT_TRUE(WritePixels(m_temp.Path(L"sheet.png"), 64, 16, OtherSheetPixel));
    Dlg().ReshowKeepingPlace();
    ASSERT_EQ(Previews().size(), 1u);
    ASSERT_EQ(Previews()[0], preview);
    EXPECT_EQ(preview->Player().Step(), k);
    EXPECT_EQ(ShownPixel(*preview, 2, 3), Expected(OtherSheetPixel, FrameX(k) + 2, 3));

    // Another sheet shown: the preview closes.
    const std::wstring other = m_temp.SubDir(L"other");
    ASSERT_TRUE(WritePixels(other + L"\\sheet.png", 64, 16, SheetPixel));
    ASSERT_TRUE(WriteDescriptor(other + L"\\sheet.plist", kFrames));
    const HWND window = preview->m_hWnd;
    ImportAndShow(other + L"\\sheet.png");
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(Previews().empty());
}

TEST_F(AnimTest, ClosingTheMainWindowClosesThePreviews)
{
    ImportAndShow(m_temp.Path(L"sheet.png"));
    PlayRow(RowNamed(L"run_1.png"));
    ASSERT_EQ(Previews().size(), 1u);
    const HWND window = Previews()[0]->m_hWnd;
    Dlg().DestroyWindow();
    Pump();
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(AnimTest, ExportWritesTheSequenceAsAnAnimatedPng)
{
    MessageBoxWatch boxes;
    ImportAndShow(m_temp.Path(L"sheet.png"));
    PlayRow(RowNamed(L"run_2.png"));
    ASSERT_EQ(Previews().size(), 1u);
    CAnimPreview& preview = *Previews()[0];
    std::wstring proposed;
    const std::wstring target = m_temp.Path(L"out.png");
    preview.m_pickFile = [&](const CString& name) {
        proposed = name.GetString();
        return CString(target.c_str());
    };
    int menus = 0;
    std::wstring item;
    preview.m_trackMenu = [&](HMENU menu) {
        ++menus;
        wchar_t text[32] = L"";
        GetMenuStringW(menu, 0, text, 32, MF_BYPOSITION);
        item = text;
        return CAnimPreview::kExportCommand;
    };
    POINT at = {10, 10};
    ClientToScreen(preview.m_hWnd, &at);
    SendMessageW(preview.m_hWnd, WM_CONTEXTMENU, WPARAM(preview.m_hWnd), MAKELPARAM(at.x, at.y));
    Pump();
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(item, L"导出动画...");
    EXPECT_EQ(proposed, L"run.png");

    std::vector<uint8_t> bytes;
    {
        std::ifstream in(fs::path(target), std::ios::binary);
        ASSERT_TRUE(in) << "not written: " << fs::path(target).u8string();
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    apngread::Animation read;
    std::string error;
    ASSERT_TRUE(apngread::Read(bytes, read, error)) << error;
    ASSERT_EQ(read.frames.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(read.frames[k].delayNum, 1);
        EXPECT_EQ(read.frames[k].delayDen, 12);
        const Image& image = read.frames[k].image;
        ASSERT_EQ(image.width, 8);
        const uint8_t* p = image.Row(5) + 3 * 4;
        EXPECT_EQ(RGB(p[0], p[1], p[2]), Expected(SheetPixel, FrameX(k) + 3, 5));
    }

    // Ctrl+S asks again (the key state is the thread's: set it for the message).
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    proposed.clear();
    Key(preview.m_hWnd, 'S');
    state[VK_CONTROL] = 0;
    SetKeyboardState(state);
    Pump();
    EXPECT_EQ(proposed, L"run.png");
    EXPECT_EQ(boxes.Text(), L"") << "no failure was told";
}

}  // namespace
}  // namespace viewertest
