// The sprite list serves its rows from the window's model: scroll bars, selection
// and typing to find a row work as in a list that holds its rows.

#include "tests/win/viewer/viewertest.h"

namespace viewertest {
namespace {

using ListTest = ViewerTest;

const COLORREF kBlue = RGB(20, 60, 200);

// `count` sprites of 4 x 4 in rows of 16 over a 64 x 64 sheet.
void WriteManySprites(const TempDir& temp, int count)
{
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(
            Frame{"s" + std::to_string(i) + ".png", (i % 16) * 4, (i / 16 % 16) * 4, 4, 4, false});
    ASSERT_TRUE(WritePng(temp.Path(L"sheet.png"), 64, 64, kBlue));
    ASSERT_TRUE(WriteDescriptor(temp.Path(L"sheet.plist"), frames));
}

TEST_F(ListTest, TheVerticalScrollBarSpansEveryRowAndGoesWithThem)
{
    WriteManySprites(m_temp, 500);
    HWND list = Item(IDC_SPRITE_LIST);
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) << "empty: no vertical scroll bar";
    ImportAndShow(m_temp.Path(L"sheet.png"));
    ASSERT_EQ(RowCount(), 500);
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 499) << "one step a row";
    EXPECT_GT(info.nPage, 5u);
    EXPECT_EQ(info.nPos, 0);

    // End goes to the last row: selected, scrolled into view, with its texts.
    SetFocus(list);
    SendMessageW(list, WM_KEYDOWN, VK_END, 0);
    Pump();
    EXPECT_EQ(SelectedRow(), 499);
    EXPECT_EQ(int(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)) + int(info.nPage), 500);
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    EXPECT_EQ(info.nPos + int(info.nPage), 500);
    EXPECT_EQ(Cell(499, 1), L"s499.png");

    Click(IDC_CLEAR);
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListTest, ASelectionLastsUntilTheNextShowOrClear)
{
    WriteManySprites(m_temp, 40);
    ImportAndShow(m_temp.Path(L"sheet.png"));
    EXPECT_EQ(SelectedRow(), -1);
    DoubleClickRow(7);
    EXPECT_EQ(SelectedRow(), 7);
    MouseMove(20 + 1, 50 + 1);
    EXPECT_EQ(SelectedRow(), 7) << "the pointer leaves the selection";
    Click(IDC_SHOW);
    EXPECT_EQ(SelectedRow(), -1);
    DoubleClickRow(3);
    Click(IDC_CLEAR);
    EXPECT_EQ(SelectedRow(), -1);
}

TEST_F(ListTest, TypingARowsNumberSelectsThatRow)
{
    WriteManySprites(m_temp, 40);
    ImportAndShow(m_temp.Path(L"sheet.png"));
    HWND list = Item(IDC_SPRITE_LIST);
    SetFocus(list);
    // Characters as the keyboard produces them, quickly one after the other.
    for (wchar_t ch : {L'1', L'2'}) SendMessageW(list, WM_CHAR, ch, 1);
    Pump();
    EXPECT_EQ(SelectedRow(), 12);
    EXPECT_EQ(Cell(SelectedRow(), 1), L"s12.png");
    SendMessageW(list, WM_CHAR, L'9', 1);  // "129": no such row
    Pump();
    EXPECT_EQ(SelectedRow(), 12);
}

}  // namespace
}  // namespace viewertest
