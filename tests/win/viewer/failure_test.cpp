// Memory running out inside the window's handlers: the show ends cleanly with no
// rows and the descriptor message, hover, click and double-click leave the window
// as it was, and the window goes on working afterwards.
//
// This program replaces the global operator new so that allocations can be made to
// fail on demand. Only code of this program allocates through it (the system's own
// code does not), so the failures land in our handlers.

#include "tests/win/viewer/viewertest.h"

#include <cstdlib>
#include <new>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Allocations left before they start failing; negative: none fail.
long g_allocationsLeft = -1;

}  // namespace

void* operator new(size_t bytes)
{
    if (g_allocationsLeft == 0) throw std::bad_alloc();
    if (g_allocationsLeft > 0) --g_allocationsLeft;
    if (void* block = std::malloc(bytes ? bytes : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}

namespace viewertest {
namespace {

// While it lives, the n-th allocation from now and every one after it fail.
class OutOfMemory {
public:
    explicit OutOfMemory(long allocationsLeft) { g_allocationsLeft = allocationsLeft; }
    ~OutOfMemory() { g_allocationsLeft = -1; }
};

using FailureTest = ViewerTest;

// Names long enough that their strings come from operator new, not from the
// small-block slabs.
std::string LongName(char letter)
{
    return std::string(300, letter) + ".png";
}

const COLORREF kBlue = RGB(20, 60, 200);

void PutClipboardText(const std::wstring& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(block), text.c_str(), bytes);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

std::wstring ClipboardText()
{
    const std::vector<unsigned char> bytes = windriver::ClipboardBytes(CF_UNICODETEXT);
    return bytes.size() < sizeof(wchar_t) ? L""
                                          : std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()));
}

TEST_F(FailureTest, ShowEndsWithNoRowsAndTheDescriptorMessageWhereverMemoryRunsOut)
{
    WritePng(m_temp.Path(L"sheet.png"), 64, 64, kBlue);
    WriteDescriptor(m_temp.Path(L"sheet.plist"), {{LongName('a'), 0, 0, 10, 10, false},
                                                  {LongName('b'), 20, 0, 10, 10, true},
                                                  {LongName('c'), 40, 0, 10, 10, false}});
    Import(m_temp.Path(L"sheet.png"));
    const std::wstring shown = L"宽=64.000000    高=64.000000    缩放比=1.000000";
    // Fail the first allocation, then the second, ... until a show needs fewer.
    int failures = 0;
    for (long left = 0;; ++left) {
        ASSERT_LT(left, 100000) << "a show that never completes";
        {
            OutOfMemory fail(left);
            ::SendMessageW(Dlg().m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SHOW, BN_CLICKED),
                           LPARAM(Item(IDC_SHOW)));
        }
        Pump();
        if (Text(IDC_INFO) == shown && RowCount() == 3) break;
        ++failures;
        SCOPED_TRACE(testing::Message() << "allocation " << left << " failed");
        ASSERT_EQ(Text(IDC_INFO), L"读取plist错误...");
        ASSERT_EQ(RowCount(), 0);
        ASSERT_EQ(Dlg().m_view.RowCount(), 0);
    }
    EXPECT_GT(failures, 3) << "reading and listing should need memory";
    // The window works on: the rows are there and the pointer finds them.
    EXPECT_EQ(Cell(1, 1).size(), 304u);
    MouseMove(20 + 5, 50 + 5);
    EXPECT_EQ(Text(IDC_INFO), std::wstring(300, L'a') + L".png");
}

TEST_F(FailureTest, PointerAndListLeaveTheWindowAsItWasWhenMemoryRunsOut)
{
    WritePng(m_temp.Path(L"sheet.png"), 64, 64, kBlue);
    WriteDescriptor(m_temp.Path(L"sheet.plist"),
                    {{LongName('a'), 0, 0, 10, 10, false}, {LongName('b'), 20, 0, 10, 10, false}});
    ImportAndShow(m_temp.Path(L"sheet.png"));
    ASSERT_EQ(RowCount(), 2);
    MouseMove(20 + 5, 50 + 5);
    const std::wstring nameA = std::wstring(300, L'a') + L".png";
    ASSERT_EQ(Text(IDC_INFO), nameA);
    PutClipboardText(L"marker");

    {
        OutOfMemory fail(0);
        ::SendMessageW(Dlg().m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20 + 25, 50 + 5));
        ::SendMessageW(Dlg().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20 + 25, 50 + 5));
        ::SendMessageW(Dlg().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(20 + 25, 50 + 5));
    }
    Pump();
    EXPECT_EQ(Text(IDC_INFO), nameA) << "the hover changed nothing";
    EXPECT_EQ(ClipboardText(), L"marker") << "the click changed nothing";

    // Marking needs no memory: it works even now.
    LVITEMW select = {};
    select.stateMask = select.state = LVIS_SELECTED;
    ::SendMessageW(Item(IDC_SPRITE_LIST), LVM_SETITEMSTATE, 1, LPARAM(&select));
    ASSERT_TRUE(NoMark());
    {
        OutOfMemory fail(0);
        NMITEMACTIVATE nm = {};
        nm.hdr.hwndFrom = Item(IDC_SPRITE_LIST);
        nm.hdr.idFrom = IDC_SPRITE_LIST;
        nm.hdr.code = NM_DBLCLK;
        nm.iItem = 1;
        ::SendMessageW(Dlg().m_hWnd, WM_NOTIFY, IDC_SPRITE_LIST, LPARAM(&nm));
    }
    EXPECT_EQ(Dlg().m_view.Mark().x, 40);

    // With memory back, the same moves work.
    MouseMove(20 + 25, 50 + 5);
    EXPECT_EQ(Text(IDC_INFO), std::wstring(300, L'b') + L".png");
    LButtonDown(20 + 25, 50 + 5);
    EXPECT_EQ(ClipboardText(), std::wstring(300, L'b') + L".png");
}

}  // namespace
}  // namespace viewertest
