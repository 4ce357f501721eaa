// Looking closely: zoom and pan the sheet area with real wheel and key input, find
// a sprite by name with the system's Find dialog, and files dropped on the window.

#include "tests/win/viewer/viewertest.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace viewertest {
namespace {

// An upper limit, not a delay: the waits poll and end as soon as their condition holds.
const int kWaitMs = 5000;
const int kSide = 2000;   // the sheet: 2000 x 1500, fit scale 0.4
const int kHeight = 1500;
const int kCell = 100;    // sprites of 100 x 100 in a grid, named "s_COL_ROW.png"

// An opaque colour that tells sheet pixels apart over the whole sheet.
UINT32 Distinct(int x, int y)
{
    // Red and green carry the low bytes of x and y, and blue carries their high bits, four for
    // each. Pixel (1234, 567) is (0x4D2, 0x237) and becomes 0xFFD23742. Colours stay unique while
    // both coordinates are below 4096, which the 2000 x 1500 sheet respects.
    return 0xFF000000u | (UINT32(x & 0xFF) << 16) | (UINT32(y & 0xFF) << 8) | UINT32(((x >> 8) << 4) | (y >> 8));
}

COLORREF AsColorRef(UINT32 argb)
{
    // A COLORREF keeps red in its lowest byte, the reverse of ARGB, and has no alpha. The channels
    // therefore have to be swapped before a captured pixel can be compared with Distinct().
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

std::string CellName(int col, int row)
{
    return "s_" + std::to_string(col) + "_" + std::to_string(row) + ".png";
}

// Drives the window with injected mouse and keyboard input and runs a message loop of its own, so
// that shortcuts and dialog keys take the same path as in use. The injected input goes to whatever
// is in front, so tests call Front() before Wheel() or Keys().
class LookCloselyTest : public ViewerTest {
protected:
    // Makes 20 x 15 = 300 sprites. The image and the descriptor share the base name "grid", and
    // both must exist before the import.
    void ShowGrid()
    {
        const std::wstring png = m_temp.Path(L"grid.png");
        ASSERT_TRUE(WritePixels(png, kSide, kHeight, &Distinct));
        std::vector<Frame> frames;
        // Rows are the outer loop, so a sprite's list index is row * 20 + col, which the tests
        // below rely on. Sprites are 99 pixels wide and high, leaving a one-pixel gap to the next
        // cell that belongs to no sprite.
        for (int row = 0; row < kHeight / kCell; ++row)
            for (int col = 0; col < kSide / kCell; ++col)
                frames.push_back({CellName(col, row), col * kCell, row * kCell, kCell - 1, kCell - 1, false});
        ASSERT_TRUE(WriteDescriptor(m_temp.Path(L"grid.plist"), frames));
        ImportAndShow(png);
        ASSERT_EQ(RowCount(), int(frames.size()));
    }

    // The window in front, as a person has it before using wheel and keys.
    void Front()
    {
        ::ShowWindow(Dlg().m_hWnd, SW_SHOW);
        ::SetForegroundWindow(Dlg().m_hWnd);
        // Windows may refuse or delay the change of foreground window, so it is awaited and then
        // checked. Injected keys would otherwise reach another program.
        PumpDialogUntil([this] { return ::GetForegroundWindow() == Dlg().m_hWnd; }, kWaitMs);
        ASSERT_EQ(::GetForegroundWindow(), Dlg().m_hWnd) << "the window cannot be brought to the front";
    }

    // This thread's messages handled as the window's modal loop handles them.
    bool PumpDialogUntil(const std::function<bool()>& done, int timeoutMs)
    {
        // The unsigned difference taken below stays right even if the tick counter wraps during
        // the wait.
        const DWORD start = GetTickCount();
        for (;;) {
            MSG msg;
            // The queue is drained before the condition is tested, so the test sees the effect of
            // the messages already waiting.
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // The window's own shortcuts get the message first. IsDialogMessageW handles keys
                // such as Enter, Escape and Tab itself, so a shortcut tried after it could be
                // lost.
                if (LumbrackPreTranslateChain(&msg, Dlg().m_hWnd)) continue;
                if (IsDialogMessageW(Dlg().m_hWnd, &msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // Tested before the timeout, so a condition that became true during the last round
            // still counts as success.
            if (done()) return true;
            if (int(GetTickCount() - start) > timeoutMs) return false;
            Sleep(5);
        }
    }
    // The condition is never true, so this handles messages for the full 100 ms. It gives
    // follow-up messages time to arrive, which a single pass over the queue would not.
    void Settle() { PumpDialogUntil([] { return false; }, 100); }

    POINT Screen(int x, int y) const
    {
        POINT pt = {x, y};
        ClientToScreen(Dlg().m_hWnd, &pt);
        return pt;
    }

    // Real wheel notches (positive: away from the user) with the pointer at client (x, y).
    void Wheel(int x, int y, int notches)
    {
        // Wheel input carries no position of its own; it acts where the cursor is, so the cursor
        // has to be moved first.
        const POINT at = Screen(x, y);
        ::SetCursorPos(at.x, at.y);
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_WHEEL;
        // Several notches travel as one event with a larger delta: -2 becomes -240, stored as its
        // unsigned bit pattern.
        input.mi.mouseData = DWORD(notches * WHEEL_DELTA);
        // Read before the input is sent, since the wait below looks for a change from this value.
        const double before = Dlg().m_view.Zoom().Scale();
        ASSERT_EQ(::SendInput(1, &input, sizeof input), 1u);
        // Ends at the first change of scale, and Settle() then lets the rest arrive. If the scale
        // does not change, the wait runs its full time without failing, and the caller's checks
        // decide.
        PumpDialogUntil([&] { return Dlg().m_view.Zoom().Scale() != before; }, kWaitMs);
        Settle();
    }

    // Real key presses, released in reverse order.
    void Keys(std::initializer_list<WORD> keys)
    {
        // Presses and releases go out in one SendInput call, so no other input can slip in
        // between. {VK_CONTROL, '1'} gives Ctrl down, 1 down, 1 up, Ctrl up: the modifier is held
        // for as long as the key is.
        std::vector<INPUT> input;
        for (WORD key : keys) input.push_back(Key(key, 0));
        for (auto it = keys.end(); it != keys.begin();) input.push_back(Key(*--it, KEYEVENTF_KEYUP));
        ASSERT_EQ(::SendInput(UINT(input.size()), input.data(), sizeof(INPUT)), input.size());
        Settle();
    }
    static INPUT Key(WORD key, DWORD flags)
    {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = key;
        in.ki.dwFlags = flags;
        return in;
    }

    // The scale is narrowed to float before it is printed with six decimals, so 2.0 / 3 reads
    // 0.666667.
    std::wstring DimensionLine(double scale) const
    {
        wchar_t text[128];
        swprintf(text, 128, L"宽=%f    高=%f    缩放比=%f", double(kSide), double(kHeight), double(float(scale)));
        return text;
    }
    double Scale() const { return Dlg().m_view.Zoom().Scale(); }
    // The const helpers above need a const accessor. Declaring it hides the base class's Dlg(),
    // and the using line below brings that one back for the tests.
    const CLumbrackDlg& Dlg() const { return *m_dlg; }
    using ViewerTest::Dlg;
};

TEST_F(LookCloselyTest, TheWheelAndTheKeysStepTheLadderAndTheInfoLineFollows)
{
    ShowGrid();
    Front();
    ASSERT_EQ(Text(IDC_INFO), DimensionLine(0.4));
    // Over the sheet each notch is one rung: 40 % (fit), 50 %, 67 %.
    Wheel(300, 300, 1);
    EXPECT_DOUBLE_EQ(Scale(), 0.5);
    EXPECT_EQ(Text(IDC_INFO), DimensionLine(0.5));
    Wheel(300, 300, 1);
    EXPECT_DOUBLE_EQ(Scale(), 2.0 / 3);
    EXPECT_EQ(Text(IDC_INFO), DimensionLine(2.0 / 3));
    // The fit scale is a rung in its own right, between 1/3 and 1/2: two notches down from 2/3
    // pass 0.5 and land on 0.4, and the next goes to 1/3.
    Wheel(300, 300, -2);
    EXPECT_TRUE(Dlg().m_view.IsFit()) << "back to the fit rung";
    Wheel(300, 300, -1);
    EXPECT_DOUBLE_EQ(Scale(), 1.0 / 3);
    // Ctrl+wheel does the same.
    {
        // Ctrl is pressed and released separately because Wheel() sends its own input in between.
        // Left down, it would change the meaning of the keys that follow.
        INPUT ctrl = Key(VK_CONTROL, 0);
        ::SendInput(1, &ctrl, sizeof ctrl);
        Wheel(300, 300, 1);
        ctrl = Key(VK_CONTROL, KEYEVENTF_KEYUP);
        ::SendInput(1, &ctrl, sizeof ctrl);
        Settle();
        EXPECT_TRUE(Dlg().m_view.IsFit());
    }
    // The keys, whatever control has the focus.
    ::SetFocus(Item(IDC_SPRITE_LIST));
    Keys({VK_CONTROL, VK_OEM_PLUS});
    EXPECT_DOUBLE_EQ(Scale(), 0.5);
    Keys({VK_CONTROL, VK_ADD});
    EXPECT_DOUBLE_EQ(Scale(), 2.0 / 3);
    ::SetFocus(Item(IDC_SHOW));
    Keys({VK_CONTROL, '1'});
    EXPECT_DOUBLE_EQ(Scale(), 1.0);
    EXPECT_EQ(Text(IDC_INFO), DimensionLine(1.0));
    Keys({VK_CONTROL, VK_OEM_MINUS});
    EXPECT_DOUBLE_EQ(Scale(), 2.0 / 3);
    Keys({VK_CONTROL, '0'});
    EXPECT_TRUE(Dlg().m_view.IsFit());
    EXPECT_EQ(Text(IDC_INFO), DimensionLine(0.4));
    // -1 is the result while the modal loop has not been ended, so none of the keys above closed
    // the window.
    EXPECT_EQ(Dlg().GetModalResult(), -1) << "the window stays open";
}

TEST_F(LookCloselyTest, AWheelSentToTheFocusedListWithThePointerOverTheSheetZooms)
{
    ShowGrid();
    Front();
    HWND list = Item(IDC_SPRITE_LIST);
    ::SetFocus(list);
    // As Windows sends it with "scroll inactive windows" off: to the focused control.
    const POINT over = Screen(420, 350);
    ::PostMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(over.x, over.y));
    // The message is posted, not sent, so that it passes through the loop and its pre-translation.
    // A sent message would go straight to the list's window procedure.
    PumpDialogUntil([&] { return !Dlg().m_view.IsFit(); }, kWaitMs);
    EXPECT_DOUBLE_EQ(Scale(), 0.5);
    // Over the list itself, the list scrolls and the sheet stays.
    const int top = int(::SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    // Wheel messages carry screen coordinates, which is what GetWindowRect returns, so the centre
    // of the list needs no conversion.
    RECT rc;
    ::GetWindowRect(list, &rc);
    ::PostMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)),
                   MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
    PumpDialogUntil([&] { return int(::SendMessageW(list, LVM_GETTOPINDEX, 0, 0)) != top; }, kWaitMs);
    EXPECT_GT(int(::SendMessageW(list, LVM_GETTOPINDEX, 0, 0)), top);
    EXPECT_DOUBLE_EQ(Scale(), 0.5);
}

TEST_F(LookCloselyTest, At400PercentTheNameAndThePixelsAreTheSheetsUnderThePointer)
{
    ShowGrid();
    Front();
    // Sheet pixel (1234, 567) under client (420, 350) in the fit view: at 400 % too.
    const int x = 20 + int(1234 * 0.4f), y = 50 + int(567 * 0.4f);
    // The point is (513, 276): 1234 * 0.4 = 493.6 and 567 * 0.4 = 226.8, cut to whole pixels and
    // added to the area's corner (20, 50). Seven notches in two calls climb from 40 % to 400 %.
    Wheel(x, y, 4);  // 50, 67, 100, 150
    Wheel(x, y, 3);  // 200, 300, 400
    ASSERT_DOUBLE_EQ(Scale(), 4.0);
    // In the fit view one client pixel covers 2.5 sheet pixels, so the zoom can keep the chosen
    // pixel only to within about 2. The name expected below is therefore computed from this point,
    // not from (1234, 567).
    const SheetPoint under = Dlg().m_view.Zoom().ClientToSheetPixel(x, y);
    EXPECT_NEAR(under.x, 1234, 2);
    EXPECT_NEAR(under.y, 567, 2);
    MouseMove(x, y);
    EXPECT_EQ(Text(IDC_INFO), std::wstring(L"s_") + std::to_wstring(under.x / kCell) + L"_" +
                                  std::to_wstring(under.y / kCell) + L".png");

    const windriver::Capture shot = Paint();
    int checked = 0;
    // Samples the 800 x 600 area on a grid of 47 x 48 = 2256 points. The uneven steps of 13 and 17
    // fall on different positions within the 4 x 4 blocks that a sheet pixel fills at 400 %.
    for (int cy = 50; cy < 650; cy += 13)
        for (int cx = 20; cx < 820; cx += 17) {
            const SheetPoint p = Dlg().m_view.Zoom().ClientToSheetPixel(cx, cy);
            if (p.x < 0 || p.y < 0 || p.x >= kSide || p.y >= kHeight) continue;
            ASSERT_EQ(shot.At(cx, cy), AsColorRef(Distinct(p.x, p.y))) << cx << "," << cy;
            ++checked;
        }
    // Points outside the sheet are skipped above, so this guards against a view that shows almost
    // none of it and passes unchecked.
    EXPECT_GT(checked, 1000);
    // Nothing of the sheet beyond the area's ring: the list's column and the row
    // of buttons keep the face colour.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The area ends at x = 820 and starts at y = 50, so these two lines of samples lie three
    // pixels outside it.
    for (int cy = 60; cy < 640; cy += 20) EXPECT_EQ(shot.At(823, cy), face) << cy;
    for (int cx = 30; cx < 810; cx += 20) EXPECT_EQ(shot.At(cx, 47), face) << cx;
}

TEST_F(LookCloselyTest, TheFitViewsPixelsComeBackAfterZoomingInAndBack)
{
    ShowGrid();
    // Row 45 is the sprite in column 5 of grid row 2. Marking it makes the mark part of the
    // comparison, so it too must return to its old place and size.
    DoubleClickRow(45);
    Front();
    const windriver::Capture before = Paint();
    const MarkRect mark = Dlg().m_view.Mark();
    Wheel(500, 400, 6);
    ASSERT_FALSE(Dlg().m_view.IsFit());
    const windriver::Capture zoomed = Paint();
    Keys({VK_CONTROL, '0'});
    ASSERT_TRUE(Dlg().m_view.IsFit());
    const windriver::Capture after = windriver::CaptureClient(Dlg().m_hWnd, true);
    int differ = 0, differZoomed = 0;
    // The region reaches 10 pixels beyond the area on each side, so leftovers of the zoomed view
    // around the edge would be counted too.
    for (int y = 40; y < 660; ++y)
        for (int x = 10; x < 830; ++x) {
            differ += before.At(x, y) != after.At(x, y);
            differZoomed += before.At(x, y) != zoomed.At(x, y);
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(differZoomed, 10000) << "the zoomed view showed something else";
    EXPECT_EQ(Dlg().m_view.Mark().x, mark.x);
    EXPECT_EQ(Dlg().m_view.Mark().w, mark.w);
}

TEST_F(LookCloselyTest, DragsPanAndARightClickStillOpensTheMenu)
{
    ShowGrid();
    Front();
    int menus = 0;
    // The hook stands in for the real menu, which would run its own loop until someone made a
    // choice. It counts the openings and returns 0, as when no command is chosen.
    Dlg().m_menuHooks.trackMenu = [&](HMENU, POINT) -> UINT {
        ++menus;
        return 0;
    };
    Wheel(420, 350, 4);  // 50, 67, 100, 150 %
    ASSERT_DOUBLE_EQ(Scale(), 1.5);
    // The sheet coordinates under the pointer are remembered at the start of the drag. If the
    // sheet follows exactly, the same coordinates are under the pointer at its end: (420 - 30, 350
    // - 15) = (390, 335).
    const double u = Dlg().m_view.Zoom().SheetU(420), v = Dlg().m_view.Zoom().SheetV(350);
    // Middle drag by (-30, -15): the sheet follows the pointer.
    ::SendMessageW(Dlg().m_hWnd, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(420, 350));
    ::SendMessageW(Dlg().m_hWnd, WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(405, 340));
    ::SendMessageW(Dlg().m_hWnd, WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(390, 335));
    ::SendMessageW(Dlg().m_hWnd, WM_MBUTTONUP, 0, MAKELPARAM(390, 335));
    Settle();
    EXPECT_NEAR(Dlg().m_view.Zoom().SheetU(390), u, 1e-6);
    EXPECT_NEAR(Dlg().m_view.Zoom().SheetV(335), v, 1e-6);
    // The mouse is captured for the length of a drag; kept after the button is up, it would take
    // clicks meant for other windows.
    EXPECT_EQ(::GetCapture(), nullptr);
    // A right drag pans too, and opens no menu.
    const double u2 = Dlg().m_view.Zoom().SheetU(400), v2 = Dlg().m_view.Zoom().SheetV(300);
    const POINT from = Screen(400, 300), to = Screen(460, 330);
    ::SetCursorPos(from.x, from.y);
    INPUT press = {};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    ::SendInput(1, &press, sizeof press);
    // The press has to be handled before the cursor moves on, so that the drag starts at the first
    // point. The pause after the move serves the release in the same way.
    Settle();
    ::SetCursorPos(to.x, to.y);
    Settle();
    press.mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    ::SendInput(1, &press, sizeof press);
    Settle();
    EXPECT_NEAR(Dlg().m_view.Zoom().SheetU(460), u2, 1e-6);
    EXPECT_NEAR(Dlg().m_view.Zoom().SheetV(330), v2, 1e-6);
    EXPECT_EQ(menus, 0);
    // A right click that moves less than the drag distance is a click: the menu.
    const double panned = Dlg().m_view.Zoom().OriginX();
    ::SetCursorPos(from.x, from.y);
    press.mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    ::SendInput(1, &press, sizeof press);
    Settle();
    ::SetCursorPos(from.x + 1, from.y);
    Settle();
    press.mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    ::SendInput(1, &press, sizeof press);
    // The menu belongs to the release of the button, since whether this is a click or a drag is
    // not known before then.
    PumpDialogUntil([&] { return menus > 0; }, kWaitMs);
    EXPECT_EQ(menus, 1);
    // Compared exactly: a movement of one pixel that ends as a click must not shift the sheet at
    // all.
    EXPECT_EQ(Dlg().m_view.Zoom().OriginX(), panned);
}

TEST_F(LookCloselyTest, ADoubleClickedRowOutOfViewIsPannedIntoTheMiddle)
{
    ShowGrid();
    Front();
    Wheel(20 + 10, 50 + 10, 6);  // 300 % at the top-left corner
    ASSERT_DOUBLE_EQ(Scale(), 3.0);
    // 14 * 20 + 18 = 298, a sprite far outside the top-left part that is visible at 300 %.
    const int farRow = (kHeight / kCell - 1) * (kSide / kCell) + (kSide / kCell - 2);  // s_18_14
    DoubleClickRow(farRow);
    const SheetZoom& zoom = Dlg().m_view.Zoom();
    // Client (420, 350) is the middle of the area, and the sprite's middle is at 1800 + 49.5 and
    // 1400 + 49.5. At 300 % half the height is 100 sheet pixels, so the view reaches down to
    // 1549.5, past the sheet's end at 1500: centring wins over keeping the area filled.
    EXPECT_NEAR(zoom.SheetU(420), 18 * kCell + (kCell - 1) / 2.0, 1);
    EXPECT_NEAR(zoom.SheetV(350), 14 * kCell + (kCell - 1) / 2.0, 1);
    const MarkRect mark = Dlg().m_view.Mark();
    // The mark is in client pixels, so it grows with the zoom: 99 * 3 = 297.
    EXPECT_EQ(mark.w, (kCell - 1) * 3);
    EXPECT_TRUE(SheetZoom::InArea(mark.x, mark.y));
    // A row shown whole does not move the view.
    const double x = zoom.OriginX();
    DoubleClickRow(farRow);
    EXPECT_EQ(Dlg().m_view.Zoom().OriginX(), x);
}

// The Find dialog of the main window (null when none is open).
HWND FindDialog(const CLumbrackDlg& dlg)
{
    // A dialog that exists but is not visible counts as none, so waiting on this function waits
    // until it is on screen.
    return dlg.m_hFindDlg && ::IsWindowVisible(dlg.m_hFindDlg) ? dlg.m_hFindDlg : nullptr;
}

TEST_F(LookCloselyTest, FindNextF3ShiftF3WrapAndNotFound)
{
    ShowGrid();
    Front();
    Keys({VK_CONTROL, 'F'});
    // Fatal, because the steps below send messages and focus to this window.
    ASSERT_TRUE(PumpDialogUntil([&] { return FindDialog(Dlg()) != nullptr; }, kWaitMs)) << "no Find dialog";
    HWND find = FindDialog(Dlg());
    EXPECT_EQ(::GetWindow(find, GW_OWNER), Dlg().m_hWnd);
    EXPECT_TRUE(Dlg().m_find.Flags & FR_HIDEWHOLEWORD);
    // Typed, then Enter in the dialog: "查找下一个".
    ::SetDlgItemTextW(find, 0x480 /* edt1 */, L"_3_1");
    ::SetForegroundWindow(find);
    ::SetFocus(::GetDlgItem(find, 0x480));
    Keys({VK_RETURN});
    PumpDialogUntil([&] { return SelectedRow() >= 0; }, kWaitMs);
    // "s_3_1", "s_3_10".."s_3_14" hold "_3_1": the first is row 1 * 20 + 3.
    EXPECT_EQ(SelectedRow(), 23);
    EXPECT_EQ(Dlg().m_view.MarkedRow(), 23);
    EXPECT_TRUE(FindDialog(Dlg())) << "Enter searched; the dialog stays";
    // F3 goes on down, Shift+F3 back up, without the dialog.
    ::SetFocus(Item(IDC_SPRITE_LIST));
    Keys({VK_F3});
    // The search goes in list order and matches inside names. The leading underscore keeps
    // "s_13_1.png" out, so the next hit after row 23 is "s_3_10.png" at row 203.
    EXPECT_EQ(SelectedRow(), 10 * 20 + 3);
    Keys({VK_SHIFT, VK_F3});
    EXPECT_EQ(SelectedRow(), 23);
    Keys({VK_SHIFT, VK_F3});
    EXPECT_EQ(SelectedRow(), 14 * 20 + 3) << "wrapped to the end";
    EXPECT_EQ(Cell(SelectedRow(), 1), L"s_3_14.png");
    Keys({VK_F3});
    EXPECT_EQ(SelectedRow(), 23) << "wrapped to the start";
    const int top = int(::SendMessageW(Item(IDC_SPRITE_LIST), LVM_GETTOPINDEX, 0, 0));
    Keys({VK_SHIFT, VK_F3});
    // bottom - top is just the number of rows on a page, so the two checks below ask for the
    // selected row to lie within [topNow, topNow + page).
    const int bottom = top + int(::SendMessageW(Item(IDC_SPRITE_LIST), LVM_GETCOUNTPERPAGE, 0, 0));
    const int topNow = int(::SendMessageW(Item(IDC_SPRITE_LIST), LVM_GETTOPINDEX, 0, 0));
    EXPECT_GE(SelectedRow(), topNow) << "the row is scrolled into view";
    EXPECT_LT(SelectedRow(), topNow + (bottom - top));

    // Match case, and a text no name holds.
    find = FindDialog(Dlg());
    ASSERT_TRUE(find);
    ::SetDlgItemTextW(find, 0x480, L"S_3_1");
    ::CheckDlgButton(find, 0x411 /* chx2: match case */, BST_CHECKED);
    ::SetForegroundWindow(find);
    ::SetFocus(::GetDlgItem(find, 0x480));
    // Remembered because a search without a hit must leave the selection where it was. With match
    // case on, the capital S fits none of the names.
    const int selected = SelectedRow();
    Keys({VK_RETURN});
    EXPECT_EQ(Text(IDC_INFO), L"找不到“S_3_1”");
    EXPECT_EQ(SelectedRow(), selected);

    // Escape closes the Find dialog only.
    Keys({VK_ESCAPE});
    // The handle going back to null is the sign that the dialog is gone, and it is what lets
    // Ctrl+F open a new one further down.
    PumpDialogUntil([&] { return Dlg().m_hFindDlg == nullptr; }, kWaitMs);
    EXPECT_EQ(Dlg().m_hFindDlg, nullptr);
    EXPECT_EQ(Dlg().GetModalResult(), -1);
    EXPECT_TRUE(::IsWindowVisible(Dlg().m_hWnd));
    // Opened again, it holds the last text.
    ::SetForegroundWindow(Dlg().m_hWnd);
    ::SetFocus(Item(IDC_SPRITE_LIST));
    Keys({VK_CONTROL, 'F'});
    ASSERT_TRUE(PumpDialogUntil([&] { return FindDialog(Dlg()) != nullptr; }, kWaitMs));
    wchar_t text[64] = L"";
    ::GetDlgItemTextW(FindDialog(Dlg()), 0x480, text, 64);
    EXPECT_STREQ(text, L"S_3_1");
    ::SendMessageW(FindDialog(Dlg()), WM_CLOSE, 0, 0);
    PumpDialogUntil([&] { return Dlg().m_hFindDlg == nullptr; }, kWaitMs);
    EXPECT_EQ(Dlg().m_hFindDlg, nullptr) << "the close box closes it";
}

TEST_F(LookCloselyTest, FindingInAZoomedViewPansToTheSprite)
{
    ShowGrid();
    Front();
    Wheel(20 + 5, 50 + 5, 7);  // 400 % at the top-left corner
    ASSERT_DOUBLE_EQ(Scale(), 4.0);
    // The text is put directly where the Find dialog would leave it, which shows that F3 needs no
    // dialog to have been opened. The match is row 13 * 20 + 17 = 277.
    wcscpy(Dlg().m_findWhat, L"s_17_13.");
    Keys({VK_F3});
    EXPECT_EQ(Cell(SelectedRow(), 1), L"s_17_13.png");
    EXPECT_NEAR(Dlg().m_view.Zoom().SheetU(420), 17 * kCell + 49.5, 1);
    EXPECT_NEAR(Dlg().m_view.Zoom().SheetV(350), 13 * kCell + 49.5, 1);
}

// An HDROP as Explorer hands it over: DROPFILES and the wide names.
HGLOBAL MakeDrop(const std::vector<std::wstring>& files)
{
    // Starts at 1 for the extra terminator that ends the list; each name then adds its length and
    // its own terminator. "ab" and "c" need 1 + 3 + 2 = 6 characters.
    size_t chars = 1;
    for (const std::wstring& f : files) chars += f.size() + 1;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    // The offset of the first name, counted from the start of the structure. The names follow
    // directly behind it, where `at` begins.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    wchar_t* at = reinterpret_cast<wchar_t*>(drop + 1);
    for (const std::wstring& f : files) {
        std::memcpy(at, f.c_str(), (f.size() + 1) * sizeof(wchar_t));
        at += f.size() + 1;
    }
    *at = L'\0';
    // Unlocked before it is handed over, since the receiver locks the block itself.
    GlobalUnlock(block);
    return block;
}

TEST_F(LookCloselyTest, ADroppedPngOrDescriptorIsShownAndAnythingElseIsReadAsAPng)
{
    EXPECT_TRUE(::GetWindowLongW(Dlg().m_hWnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // Separate folders, so a sheet is found beside the dropped file and not by what an earlier
    // case left loaded.
    const std::wstring one = m_temp.SubDir(L"one"), two = m_temp.SubDir(L"two");
    ASSERT_TRUE(WritePng(one + L"\\a.png", 64, 32, RGB(200, 10, 10)));
    ASSERT_TRUE(WriteDescriptor(one + L"\\a.plist", {{"a1.png", 0, 0, 10, 10, false}, {"a2.png", 10, 0, 10, 10, false}}));
    ASSERT_TRUE(WritePng(two + L"\\b.png", 100, 50, RGB(10, 10, 200)));
    ASSERT_TRUE(WriteDescriptor(two + L"\\b.plist", {{"b1.png", 0, 0, 10, 10, false}}));
    ASSERT_TRUE(WriteBytes(one + L"\\notes.txt", "not a picture"));
    // In the first case the text file comes first but the PNG behind it is taken, with the two
    // rows of its own descriptor. The label "B.png" shows that the sheet's name is made from the
    // dropped name, letter case included, while the file system still finds b.png.
    const struct {
        std::vector<std::wstring> files;
        const wchar_t* label;
        const wchar_t* info;
        int rows;
    } cases[] = {
        // The first PNG or descriptor of several.
        {{one + L"\\notes.txt", one + L"\\a.png", two + L"\\b.png"}, L"a.png",
         L"宽=64.000000    高=32.000000    缩放比=1.000000", 2},
        // A descriptor shows the sheet of its name.
        {{two + L"\\b.plist"}, L"b.png", L"宽=100.000000    高=50.000000    缩放比=1.000000", 1},
        {{two + L"\\B.PLIST"}, L"B.png", L"宽=100.000000    高=50.000000    缩放比=1.000000", 1},
        // Anything else is read as a PNG would be.
        {{one + L"\\notes.txt"}, L"notes.txt", L"读取PNG错误...", 0},
    };
    // The cases run in one window without clearing in between, so each drop has to replace the
    // previous sheet. The last one checks that a failed read also removes the row left by the case
    // before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.label);
        ::SendMessageW(Dlg().m_hWnd, WM_DROPFILES, WPARAM(MakeDrop(c.files)), 0);
        Pump();
        EXPECT_EQ(Text(IDC_FILE_NAME), c.label);
        EXPECT_EQ(Text(IDC_INFO), c.info);
        EXPECT_EQ(RowCount(), c.rows);
    }
}

}  // namespace
}  // namespace viewertest
