// Pointer and list interaction: hover names, click copies, double-click marks.

#include "tests/win/viewer/viewertest.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/core/utf8.h"

namespace viewertest {
namespace {

using PointerTest = ViewerTest;
using windriver::ClipboardBytes;

const COLORREF kBlue = RGB(20, 60, 200);
const COLORREF kRed = RGB(255, 0, 0);

// Client point of sheet pixel (x, y) on a sheet drawn at scale 1.
int CX(int x)
{
    // The sheet's left edge is at client x = 20, so sheet pixel 50 is at client 70.
    return 20 + x;
}
int CY(int y)
{
    return 50 + y;
}

// Puts a known text on the clipboard, so that a test can tell a click that copied nothing from one
// that did. The 7 bytes are six letters and the closing zero.
void PutMarker()
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 7);
    memcpy(GlobalLock(block), "marker", 7);
    GlobalUnlock(block);
    // Once this succeeds the block belongs to the clipboard, so it is not freed here.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// The bytes are kept whole, closing zero included, which is why the expectations append '\0'.
std::string ClipboardAnsi()
{
    std::vector<unsigned char> bytes = ClipboardBytes(CF_TEXT);
    return std::string(bytes.begin(), bytes.end());
}

// The second and third points lie exactly on a far edge: 2 + 109 = 111 across and 132 + 109 = 241
// down. Far edges thus count as inside, and a rotated sprite covers its height across and its
// width down.
TEST_F(PointerTest, HoverOverARealSheetAtScaleOneShowsTheNames)
{
    ImportAndShow(Fixture("tcc_issue_1.png"));
    const struct {
        int x, y;  // sheet pixels
        const wchar_t* name;
    } points[] = {
        {50, 100, L"tcc_grossini_dance_01.png"},  // rotated 51 x 109 at (2, 79): 2..111 x 79..130
        {111, 2, L"tcc_grossini_dance_05.png"},   // rotated 75 x 109 at (2, 2): 2..111 x 2..77
        {2, 241, L"tcc_grossini_dance_08.png"},   // 51 x 109 at (2, 132): 2..53 x 132..241
    };
    for (const auto& p : points) {
        MouseMove(CX(p.x), CY(p.y));
        EXPECT_EQ(Text(IDC_INFO), p.name) << p.x << "," << p.y;
    }
    // Over no sprite: the text stays.
    MouseMove(CX(120), CY(5));
    EXPECT_EQ(Text(IDC_INFO), L"tcc_grossini_dance_08.png");
    // x = 54 is one past the last sprite's far edge at 2 + 51 = 53.
    MouseMove(CX(54), CY(200));
    EXPECT_EQ(Text(IDC_INFO), L"tcc_grossini_dance_08.png");
    MouseMove(CX(-1), CY(2));
    EXPECT_EQ(Text(IDC_INFO), L"tcc_grossini_dance_08.png");
}

TEST_F(PointerTest, HoverOverAScaledRealSheetShowsTheNames)
{
    // 529 x 2034: scale 600 / 2034; sprite 0 "heropkparts-1.png" is 525 x 168 at (2, 2).
    ImportAndShow(Fixture("heropk.png"));
    ASSERT_LT(Dlg().m_view.Scale(), 0.3f);
    const float scale = Dlg().m_view.Scale();
    // The middle of the sprite, about (264, 86), goes through the scale of roughly 0.295: 264
    // gives 77 and 86 gives 25, so the pointer is at client (97, 75).
    MouseMove(20 + int(264 * scale), 50 + int(86 * scale));
    EXPECT_EQ(Text(IDC_INFO), L"heropkparts-1.png");
    // Below the drawn sheet nothing is hit.
    MouseMove(20 + 10, 50 + 601);
    EXPECT_EQ(Text(IDC_INFO), L"heropkparts-1.png");
}

TEST_F(PointerTest, OnASharedEdgeTheLaterRecordWins)
{
    WritePng(m_temp.Path(L"sheet.png"), 64, 64, kBlue);
    // Both record orders are tried, so that the result can come from the order and not from the
    // position.
    for (bool leftFirst : {true, false}) {
        std::vector<Frame> sprites = {{"left.png", 0, 0, 10, 10, false}, {"right.png", 10, 0, 10, 10, false}};
        if (!leftFirst) std::swap(sprites[0], sprites[1]);
        WriteDescriptor(m_temp.Path(L"sheet.plist"), sprites);
        ImportAndShow(m_temp.Path(L"sheet.png"));
        // x = 10 is the far edge of left.png and the near edge of right.png, so both contain the
        // point.
        MouseMove(CX(10), CY(5));
        EXPECT_EQ(Text(IDC_INFO), leftFirst ? L"right.png" : L"left.png");
        // x = 9 lies in left.png alone, whichever record comes first.
        MouseMove(CX(9), CY(10));
        EXPECT_EQ(Text(IDC_INFO), L"left.png");
        MouseMove(CX(20), CY(0));
        EXPECT_EQ(Text(IDC_INFO), L"right.png");
        MouseMove(CX(21), CY(0));
        EXPECT_EQ(Text(IDC_INFO), L"right.png") << "no hit keeps the text";

        PutMarker();
        // The corner (10, 10) is shared too; the click must choose the same record as the hover.
        LButtonDown(CX(10), CY(10));
        EXPECT_EQ(ClipboardAnsi(), std::string(leftFirst ? "right.png" : "left.png") + '\0');
    }
}

TEST_F(PointerTest, ThePositionalLastRecordIsNeverShownOrCopied)
{
    WritePng(m_temp.Path(L"sheet.png"), 64, 64, kBlue);
    // A file cut short is read by line position: its last record is left out even
    // where it is a real sprite.
    WriteDescriptor(m_temp.Path(L"sheet.plist"),
                    {{"first.png", 0, 0, 10, 10, false}, {"last.png", 30, 30, 10, 10, false}}, false, false);
    ImportAndShow(m_temp.Path(L"sheet.png"));
    ASSERT_EQ(Dlg().m_view.RowCount(), 1);
    // No hover has happened yet, so this is the line the show itself left.
    const std::wstring line = Text(IDC_INFO);
    // (35, 35) is inside last.png, which covers 30..40 both ways; hover and click must both act as
    // if nothing were there.
    MouseMove(CX(35), CY(35));
    EXPECT_EQ(Text(IDC_INFO), line);
    PutMarker();
    LButtonDown(CX(35), CY(35));
    EXPECT_EQ(ClipboardAnsi(), std::string("marker") + '\0');
    // Shows that hovering does work on this sheet, so the unchanged text above is due to the
    // dropped record.
    MouseMove(CX(5), CY(5));
    EXPECT_EQ(Text(IDC_INFO), L"first.png");
}

TEST_F(PointerTest, AnEmptyNameShowsTheDimensionLineAndCopiesOneZeroByte)
{
    WritePng(m_temp.Path(L"sheet.png"), 64, 48, kBlue);
    WriteDescriptor(m_temp.Path(L"sheet.plist"),
                    {{"named.png", 0, 0, 10, 10, false}, {"", 20, 20, 10, 10, false}});
    ImportAndShow(m_temp.Path(L"sheet.png"));
    // A name is shown first, so that the dimension line below has to be a change made by the next
    // hover.
    MouseMove(CX(5), CY(5));
    ASSERT_EQ(Text(IDC_INFO), L"named.png");
    MouseMove(CX(25), CY(25));
    EXPECT_EQ(Text(IDC_INFO), L"宽=64.000000    高=48.000000    缩放比=1.000000");

    PutMarker();
    LButtonDown(CX(25), CY(25));
    std::vector<unsigned char> ansi = ClipboardBytes(CF_TEXT);
    ASSERT_FALSE(ansi.empty());
    EXPECT_EQ(ansi[0], 0);
    EXPECT_EQ(ansi.size(), 1u) << "exactly one zero byte";
    std::vector<unsigned char> wide = ClipboardBytes(CF_UNICODETEXT);
    ASSERT_GE(wide.size(), 2u);
    // The OR is zero only if both bytes are, which makes the first UTF-16 unit the terminator.
    EXPECT_EQ(wide[0] | wide[1], 0);
}

TEST_F(PointerTest, AClickCopiesTheNameInTheAnsiCodePageAndAsUnicode)
{
    // The GBK bytes below hold for code page 936 alone, so the test stops under another one.
    ASSERT_EQ(GetACP(), 936u) << "the window tests run under LANG=zh_CN.UTF-8 (code page 936)";
    WritePng(m_temp.Path(L"sheet.png"), 64, 64, kBlue);
    WriteDescriptor(m_temp.Path(L"sheet.plist"), {{"x.png", 0, 0, 1, 1, false}});
    ImportAndShow(m_temp.Path(L"sheet.png"));
    // Names as the window holds them; the descriptor reader gives bytes, so they are set here.
    const struct {
        const wchar_t* name;
        std::string ansi;  // GBK
    } names[] = {
        {L"精灵", "\xbe\xab\xc1\xe9"},
        {L"hero_01.png", "hero_01.png"},
        {L"角色/跑步 1.png", "\xbd\xc7\xc9\xab/\xc5\xdc\xb2\xbd 1.png"},
        // Outside code page 936: the ANSI text loses them, the Unicode text keeps them.
        {L"\u0634\U0001F600.png", ""},
    };
    for (const auto& n : names) {
        Descriptor one;
        one.sprites.push_back(MakeSprite(EncodeUtf8(CString(n.name)), 0, 0, 10, 10));
        // Replaces the records in the view directly, without a descriptor file. The sprite covers
        // 0..10 both ways, so the click at (3, 3) hits it.
        Dlg().m_view.SetSprites(std::move(one));
        PutMarker();
        const std::wstring before = Text(IDC_INFO);
        LButtonDown(CX(3), CY(3));
        // An empty `ansi` marks a name with no exact form in the code page; its ANSI text is not
        // compared.
        if (!n.ansi.empty()) {
            EXPECT_EQ(ClipboardAnsi(), n.ansi + '\0');
        }
        std::vector<unsigned char> wide = ClipboardBytes(CF_UNICODETEXT);
        // Guards the read below, which runs to the terminator. The last name has 7 UTF-16 units,
        // its emoji taking two, so at least 16 bytes are needed.
        ASSERT_GE(wide.size(), (wcslen(n.name) + 1) * 2);
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(wide.data())), n.name);
        EXPECT_EQ(Text(IDC_INFO), before) << "a copy leaves the info line";
    }
    // A click on no sprite copies nothing.
    PutMarker();
    LButtonDown(CX(30), CY(30));
    EXPECT_EQ(ClipboardAnsi(), std::string("marker") + '\0');
}

// Holds the clipboard open from another thread's window until released.
class ClipboardHolder {
public:
    // Returns after the thread has tried to open the clipboard, so Opened() has its final answer
    // from then on.
    ClipboardHolder()
    {
        m_thread = std::thread([this] {
            HWND owner =
                CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
            // The clipboard is opened and closed on the thread that owns the window, so the thread
            // has to live as long as the hold lasts.
            bool opened = OpenClipboard(owner) != 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_opened = opened;
                m_ready = true;
                m_cv.notify_all();
                // The wait gives up the mutex, which lets the constructor wake and see m_ready.
                // The predicate also covers a release set before the wait begins.
                m_cv.wait(lock, [this] { return m_release; });
            }
            if (opened) CloseClipboard();
            DestroyWindow(owner);
        });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_ready; });
    }
    // The flag is set under the mutex, then the thread is woken and joined, so the clipboard has
    // been closed when the destructor returns.
    ~ClipboardHolder()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_release = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    // Needs no lock: m_opened is written once, before m_ready, and the constructor has seen
    // m_ready under the mutex.
    bool Opened() const { return m_opened; }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_ready = false, m_release = false, m_opened = false;
};

TEST_F(PointerTest, AClipboardHeldByAnotherWindowIsReported)
{
    ImportAndShow(Fixture("tcc_issue_1.png"));
    PutMarker();
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.Opened());
        // (20, 150) lies in tcc_grossini_dance_08.png, which covers 2..53 x 132..241.
        LButtonDown(CX(20), CY(150));
        EXPECT_EQ(Text(IDC_INFO), L"剪切板不可用T_T");
    }
    // The holder is gone by now. The marker is still there, so the refused click did not empty the
    // clipboard.
    EXPECT_EQ(ClipboardAnsi(), std::string("marker") + '\0');
    LButtonDown(CX(20), CY(150));
    EXPECT_EQ(ClipboardAnsi(), std::string("tcc_grossini_dance_08.png") + '\0');
}

TEST_F(PointerTest, DoubleClickingARowMarksItsSpriteInRed)
{
    // 1600 x 1200: scale 0.5. Row 0 "否" and row 1 "是", both 30 x 20 at (100, 40).
    WritePng(m_temp.Path(L"sheet.png"), 1600, 1200, kBlue);
    WriteDescriptor(m_temp.Path(L"sheet.plist"),
                    {{"flat.png", 100, 40, 30, 20, false}, {"turned.png", 100, 40, 30, 20, true}});
    ImportAndShow(m_temp.Path(L"sheet.png"));
    ASSERT_EQ(Dlg().m_view.Scale(), 0.5f);
    const struct {
        int row;
        // Half of 30 x 20 is 15 x 10; the rotated sprite has the two swapped.
        int w, h;
    } rows[] = {{0, 15, 10}, {1, 10, 15}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        DoubleClickRow(r.row);
        // The mark is in client pixels: 20 + 100 * 0.5 = 70 across and 50 + 40 * 0.5 = 70 down.
        EXPECT_EQ(Dlg().m_view.Mark().x, 70);
        EXPECT_EQ(Dlg().m_view.Mark().y, 70);
        EXPECT_EQ(Dlg().m_view.Mark().w, r.w);
        EXPECT_EQ(Dlg().m_view.Mark().h, r.h);
        windriver::Capture cap = Paint();
        // A 2-pixel pen along x = k colours columns k - 1 and k.
        EXPECT_EQ(cap.At(70, 70 + r.h / 2), kRed) << "left edge";
        EXPECT_EQ(cap.At(69, 70 + r.h / 2), kRed) << "left edge";
        EXPECT_EQ(cap.At(70 + r.w, 70 + r.h / 2), kRed) << "right edge";
        EXPECT_EQ(cap.At(70 + r.w / 2, 70), kRed) << "top edge";
        EXPECT_EQ(cap.At(70 + r.w / 2, 70 + r.h), kRed) << "bottom edge";
        EXPECT_EQ(cap.At(70 + r.w / 2, 70 + r.h / 2), kBlue) << "inside: the sheet";
        EXPECT_EQ(cap.At(70 + r.w + 3, 70 + r.h / 2), kBlue) << "outside: the sheet";
    }
}

TEST_F(PointerTest, DoubleClickWithNoRowSelectedChangesNothing)
{
    ImportAndShow(Fixture("tcc_issue_1.png"));
    DoubleClickRow(2);
    // Record 2 is at (2, 132) with scale 1, so the mark starts at 20 + 2 = 22 and 50 + 132 = 182.
    ASSERT_EQ(Dlg().m_view.Mark().x, 22);
    ASSERT_EQ(Dlg().m_view.Mark().y, 182);
    ASSERT_EQ(Dlg().m_view.Mark().w, 51);
    ASSERT_EQ(Dlg().m_view.Mark().h, 109);
    // -1 stands for a double click below the rows; the mark of row 2 must survive it.
    DoubleClickRow(-1);
    EXPECT_EQ(Dlg().m_view.Mark().x, 22);
    EXPECT_EQ(Dlg().m_view.Mark().y, 182);
    EXPECT_EQ(Dlg().m_view.Mark().w, 51);
    EXPECT_EQ(Dlg().m_view.Mark().h, 109);
    // The notification's result is 0 either way.
    NMITEMACTIVATE nm = {};
    nm.hdr.hwndFrom = Item(IDC_SPRITE_LIST);
    nm.hdr.idFrom = IDC_SPRITE_LIST;
    nm.hdr.code = NM_DBLCLK;
    nm.iItem = -1;
    EXPECT_EQ(SendMessageW(Dlg().m_hWnd, WM_NOTIFY, IDC_SPRITE_LIST, LPARAM(&nm)), 0);
    EXPECT_EQ(Dlg().m_view.Mark().w, 51);
}

}  // namespace
}  // namespace viewertest
