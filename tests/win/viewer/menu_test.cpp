// The sprite menu: its items and their greying for a row, a sprite, an empty part
// of the sheet and no sheet, opened by real right-clicks and keys (Shift+F10, the
// menu key); a click that dismisses it copies nothing; its commands copy a name,
// write one sprite as lumbrack-unpack writes it, and write every sprite behind a
// progress window that can be cancelled part way.

#include "tests/win/viewer/viewertest.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "codec/png.h"
#include "export/unpack.h"
#include "framework/core/utf8.h"
#include "model/spritemenu.h"
#include "descriptor/sheetfiles.h"
#include "tests/support/fixture.h"

namespace viewertest {
namespace {

namespace fs = std::filesystem;

const COLORREF kBlue = RGB(20, 60, 200);

// What the menu hook saw the last time the window opened its menu.
struct SeenMenu {
    int calls = 0;
    std::vector<std::wstring> texts;
    std::vector<bool> enabled;
    std::vector<UINT> ids;
    POINT at = {0, 0};
};

// The items of a menu as the system holds them.
void ReadMenu(HMENU menu, SeenMenu& seen)
{
    seen.texts.clear();
    seen.enabled.clear();
    seen.ids.clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = L"";
        GetMenuStringW(menu, UINT(i), text, 64, MF_BYPOSITION);
        seen.texts.push_back(text);
        seen.enabled.push_back((GetMenuState(menu, UINT(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0);
        seen.ids.push_back(GetMenuItemID(menu, i));
    }
}

const std::vector<std::wstring> kItems = {L"复制名字", L"导出PNG...", L"全部导出...", L"播放动画"};

// The files below root, relative, "/" between parts.
std::set<std::string> Files(const fs::path& root)
{
    std::set<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory()) files.insert(fs::relative(it->path(), root).generic_u8string());
    return files;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A top-level dialog (#32770) of this process with the given caption (null: any),
// for which accept holds; waits up to timeoutMs.
HWND WaitForOwnDialog(const wchar_t* caption, windriver::WindowFilter accept, int timeoutMs = 20000)
{
    return windriver::WaitForWindow(GetCurrentProcessId(), L"#32770", caption, timeoutMs, accept);
}

bool IsQuestion(HWND dialog)
{
    return GetDlgItem(dialog, IDYES) && GetDlgItem(dialog, IDNO);
}

bool IsMessage(HWND dialog)
{
    return GetDlgItem(dialog, IDOK) && GetDlgItem(dialog, 0xFFFF) && !GetDlgItem(dialog, 0x480);
}

bool IsFileDialog(HWND dialog)
{
    return GetDlgItem(dialog, 0x480) != nullptr;
}

// The text of a message box (its static text, id 0xFFFF).
std::wstring MessageText(HWND box)
{
    return windriver::WindowText(GetDlgItem(box, 0xFFFF));
}

bool IsOtherDialog(HWND dialog)
{
    return GetDlgItem(dialog, IDC_SPRITE_LIST) == nullptr;
}

// When the dialog a driver waits for never shows, whatever did show in its place
// is cancelled, so that the modal loop the test waits in ends and the test fails.
void CancelStrayDialogs()
{
    for (int i = 0; i < 5; ++i) {
        HWND stray = WaitForOwnDialog(nullptr, IsOtherDialog, 0);
        if (!stray) return;
        PostMessageW(stray, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        Sleep(200);
    }
}

// Fills the item-based file or folder dialog of this process with path and presses
// its OK button; returns what its name box proposed, or "<no dialog>".
std::wstring FillDialog(const std::wstring& path)
{
    HWND dialog = WaitForOwnDialog(nullptr, IsFileDialog);
    if (!dialog) {
        CancelStrayDialogs();
        return L"<no dialog>";
    }
    HWND box = GetDlgItem(dialog, 0x480);
    const std::wstring proposed = windriver::WindowText(box);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(box, WM_SETTEXT, 0, LPARAM(path.c_str()), SMTO_ABORTIFHUNG, 5000, &ignored);
    PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return proposed;
}

// Answers the next message box of this process with button `id`; returns its text.
std::wstring Answer(windriver::WindowFilter kind, int id)
{
    HWND box = WaitForOwnDialog(nullptr, kind);
    if (!box) {
        CancelStrayDialogs();
        return L"<no message box>";
    }
    const std::wstring text = MessageText(box);
    PostMessageW(GetDlgItem(box, id), BM_CLICK, 0, 0);
    return text;
}

// Waits until no window of this process with that caption is visible.
bool WaitUntilGone(const wchar_t* caption, int timeoutMs = 20000)
{
    const DWORD start = GetTickCount();
    while (windriver::WaitForWindow(GetCurrentProcessId(), L"#32770", caption, 0)) {
        if (int(GetTickCount() - start) > timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

// Whether `thread` is showing a menu (its menu loop runs), waited for up to timeoutMs.
bool WaitForMenuMode(DWORD thread, bool on, int timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        const bool menu = GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE) != 0;
        if (menu == on) return true;
        if (int(GetTickCount() - start) > timeoutMs) return false;
        Sleep(10);
    }
}

// Ends a menu that the test's input failed to end, so that a failing test fails
// instead of waiting forever: the owner cancels its modes.
void EndStuckMenu(DWORD thread, HWND owner)
{
    if (WaitForMenuMode(thread, false, 5000)) return;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(owner, WM_CANCELMODE, 0, 0, SMTO_ABORTIFHUNG, 3000, &ignored);
}

class MenuTest : public ViewerTest {
protected:
    void TearDown() override
    {
        // The real pointer goes back outside every window, as the tests found it.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        ViewerTest::TearDown();
    }

    // The menu is read through the window's hook, which answers `command`.
    void HookMenu(UINT command)
    {
        Dlg().m_menuHooks.trackMenu = [this, command](HMENU menu, POINT at) {
            ++m_seen.calls;
            ReadMenu(menu, m_seen);
            m_seen.at = at;
            return command;
        };
    }

    // The menu a WM_CONTEXTMENU from `source` at client point (x, y) of the main
    // window opens, as the hook saw it; calls stays as it was when none opened.
    void ContextMenuAt(HWND source, int x, int y)
    {
        POINT pt = {x, y};
        ClientToScreen(Dlg().m_hWnd, &pt);
        SendMessageW(Dlg().m_hWnd, WM_CONTEXTMENU, WPARAM(source), MAKELPARAM(pt.x, pt.y));
        Pump();
    }

    // The WM_CONTEXTMENU the keyboard makes (the menu key, Shift+F10) in `source`.
    void KeyboardMenu(HWND source)
    {
        SendMessageW(Dlg().m_hWnd, WM_CONTEXTMENU, WPARAM(source), LPARAM(-1));
        Pump();
    }

    // Real input, as a person gives it: the window comes to the front first.
    void Front()
    {
        SetForegroundWindow(Dlg().m_hWnd);
        PumpUntil([this] { return GetForegroundWindow() == Dlg().m_hWnd; }, 3000);
    }
    static void MouseButton(POINT screen, DWORD down, DWORD up)
    {
        SetCursorPos(screen.x, screen.y);
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_MOUSE;
        input[0].mi.dwFlags = down;
        input[1].mi.dwFlags = up;
        SendInput(2, input, sizeof(INPUT));
    }
    POINT ScreenOf(HWND window, int x, int y) const
    {
        POINT pt = {x, y};
        ClientToScreen(window, &pt);
        return pt;
    }
    // Presses the keys in order, then lets them go in the reverse order.
    static void Keys(std::initializer_list<WORD> keys)
    {
        std::vector<INPUT> input;
        for (WORD key : keys) {
            INPUT in = {};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = key;
            input.push_back(in);
        }
        for (auto it = keys.end(); it != keys.begin();) {
            INPUT in = {};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = *--it;
            in.ki.dwFlags = KEYEVENTF_KEYUP;
            input.push_back(in);
        }
        SendInput(UINT(input.size()), input.data(), sizeof(INPUT));
    }
    bool WaitForMenu(int calls)
    {
        return PumpUntil([&] { return m_seen.calls >= calls; }, 5000);
    }

    void SelectRow(int row)
    {
        windriver::ListSelectItem(Item(IDC_SPRITE_LIST), row);
        Pump();
    }
    RECT RowOnScreen(int row) const
    {
        RECT rc = windriver::ListItemRect(Item(IDC_SPRITE_LIST), row);
        MapWindowPoints(Item(IDC_SPRITE_LIST), nullptr, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }

    void ExpectItems(const std::vector<bool>& enabled)
    {
        EXPECT_EQ(m_seen.texts, kItems);
        EXPECT_EQ(m_seen.ids,
                  (std::vector<UINT>{kSpriteCopyName, kSpriteExportOne, kSpriteExportAll, kSpritePlayAnimation}));
        EXPECT_EQ(m_seen.enabled, enabled);
    }

    std::wstring ClipboardName()
    {
        const std::vector<unsigned char> wide = windriver::ClipboardBytes(CF_UNICODETEXT);
        if (wide.size() < 2) return L"<empty>";
        return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()));
    }
    void PutMarker()
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(L"marker"));
        memcpy(GlobalLock(block), L"marker", sizeof(L"marker"));
        GlobalUnlock(block);
        SetClipboardData(CF_UNICODETEXT, block);
        CloseClipboard();
    }

    SeenMenu m_seen;
};

// tcc_issue_1.png at scale 1: sprite 0 covers sheet 2..111 x 79..130 (rotated),
// sprite 1 2..111 x 2..77 (rotated), sprite 2 2..53 x 132..241.
const wchar_t* const kTccNames[] = {L"tcc_grossini_dance_01.png", L"tcc_grossini_dance_05.png",
                                    L"tcc_grossini_dance_08.png"};

TEST_F(MenuTest, ItemsAndGreyingForAnEmptyWindowThenARowASpriteAndAnEmptyPart)
{
    HookMenu(0);
    // No sheet: over the sheet's box and over the empty list, every item greyed.
    ContextMenuAt(Dlg().m_hWnd, 300, 300);
    ASSERT_EQ(m_seen.calls, 1);
    ExpectItems({false, false, false, false});
    ContextMenuAt(Item(IDC_SPRITE_LIST), 900, 100);
    ASSERT_EQ(m_seen.calls, 2);
    ExpectItems({false, false, false, false});
    // Outside the sheet's box and the list (the buttons' row), no menu.
    ContextMenuAt(Dlg().m_hWnd, 300, 20);
    EXPECT_EQ(m_seen.calls, 2);

    ImportAndShow(Fixture("tcc_issue_1.png"));
    Front();
    // A real right-click on a row: the list says NM_RCLICK, then the window gets
    // WM_CONTEXTMENU; the menu opens where the pointer is.
    const RECT row1 = RowOnScreen(1);
    const POINT onRow = {row1.left + 40, (row1.top + row1.bottom) / 2};
    MouseButton(onRow, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(WaitForMenu(3)) << "no menu for a right-click on a row";
    ExpectItems({true, true, true, true});
    EXPECT_EQ(m_seen.at.x, onRow.x);
    EXPECT_EQ(m_seen.at.y, onRow.y);

    // A real right-click on a sprite of the sheet; then on an empty part of it.
    const POINT onSprite = ScreenOf(Dlg().m_hWnd, 20 + 30, 50 + 200);
    MouseButton(onSprite, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(WaitForMenu(4)) << "no menu for a right-click on a sprite";
    ExpectItems({true, true, true, true});
    EXPECT_EQ(m_seen.at.x, onSprite.x);
    const POINT empty = ScreenOf(Dlg().m_hWnd, 20 + 120, 50 + 5);
    MouseButton(empty, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(WaitForMenu(5)) << "no menu for a right-click on an empty part of the sheet";
    ExpectItems({false, false, false, false});
    // Below the list's last row: no sprite there either.
    ContextMenuAt(Item(IDC_SPRITE_LIST), 900, 350);
    ASSERT_EQ(m_seen.calls, 6);
    ExpectItems({false, false, false, false});
}

TEST_F(MenuTest, ASheetThatCannotBeLoadedKeepsCopyingButNotExporting)
{
    WriteBytes(m_temp.Path(L"broken.png"), "not a picture");
    WriteDescriptor(m_temp.Path(L"broken.plist"), {{"a.png", 0, 0, 10, 10, false}});
    ImportAndShow(m_temp.Path(L"broken.png"));
    ASSERT_EQ(Text(IDC_INFO), L"读取PNG错误...");
    HookMenu(kSpriteExportAll);  // greyed: answering it does nothing
    ContextMenuAt(Dlg().m_hWnd, 20 + 5, 50 + 5);
    ASSERT_EQ(m_seen.calls, 1);
    ExpectItems({true, false, false, false});
    EXPECT_EQ(Text(IDC_INFO), L"读取PNG错误...") << "nothing was exported";
}

TEST_F(MenuTest, CopyNameCopiesWhatAClickOnTheSheetCopies)
{
    ImportAndShow(Fixture("tcc_issue_1.png"));
    for (int row = 0; row < 3; ++row) {
        PutMarker();
        SelectRow(row);
        HookMenu(kSpriteCopyName);
        KeyboardMenu(Item(IDC_SPRITE_LIST));
        EXPECT_EQ(ClipboardName(), kTccNames[row]);
    }

    // On the sheet, where two sprites overlap, the one the info line names.
    WritePng(m_temp.Path(L"sheet.png"), 64, 64, kBlue);
    WriteDescriptor(m_temp.Path(L"sheet.plist"),
                    {{"under.png", 0, 0, 20, 20, false}, {"over.png", 10, 10, 20, 20, false}});
    ImportAndShow(m_temp.Path(L"sheet.png"));
    PutMarker();
    LButtonDown(20 + 15, 50 + 15);
    const std::wstring clicked = ClipboardName();
    EXPECT_EQ(clicked, L"over.png");
    PutMarker();
    HookMenu(kSpriteCopyName);
    ContextMenuAt(Dlg().m_hWnd, 20 + 15, 50 + 15);
    EXPECT_EQ(ClipboardName(), clicked);
}

TEST_F(MenuTest, ShiftF10AndTheMenuKeyOpenTheMenuAtTheSelectedRow)
{
    ImportAndShow(Fixture("tcc_issue_1.png"));
    const DWORD self = GetCurrentThreadId();
    const struct {
        const char* what;
        std::initializer_list<WORD> keys;
        int row;
    } cases[] = {
        {"Shift+F10", {VK_SHIFT, VK_F10}, 2},
        {"the menu key", {VK_APPS}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelectRow(c.row);
        PutMarker();
        Front();
        SetFocus(Item(IDC_SPRITE_LIST));
        // The real menu, read and answered from another thread with real keys: the
        // first item ("复制名字"), chosen.
        RECT placed = {};
        std::atomic<bool> done{false};
        bool inMenuModeAfter = false;
        std::thread driver([&] {
            HWND popup = nullptr;
            if (WaitForMenuMode(self, true, 10000))
                popup = windriver::WaitForWindow(GetCurrentProcessId(), L"#32768", nullptr, 5000);
            if (popup) {
                GetWindowRect(popup, &placed);
                DWORD_PTR menu = 0;
                SendMessageTimeoutW(popup, MN_GETHMENU, 0, 0, SMTO_ABORTIFHUNG, 3000, &menu);
                if (menu) ReadMenu(HMENU(menu), m_seen);
                Keys({VK_DOWN});
                Keys({VK_RETURN});
                // Once the menu is gone, the window must not be left in menu mode
                // (a released F10 can start it).
                if (WaitForMenuMode(self, false, 5000)) {
                    Sleep(300);
                    inMenuModeAfter = WaitForMenuMode(self, true, 0);
                }
            }
            EndStuckMenu(self, Dlg().m_hWnd);
            done = true;
        });
        Keys(c.keys);
        PumpUntil([&] { return done.load(); }, 20000);
        driver.join();
        Pump();
        EXPECT_FALSE(inMenuModeAfter);
        EXPECT_EQ(m_seen.texts, kItems);
        EXPECT_EQ(m_seen.enabled, (std::vector<bool>{true, true, true, true}));
        EXPECT_EQ(ClipboardName(), kTccNames[c.row]) << "the menu was for the selected row";
        // At the row, not at the pointer parked outside the window.
        const RECT row = RowOnScreen(c.row);
        EXPECT_GE(placed.top, row.top);
        EXPECT_LE(placed.top, row.bottom + 1);
        EXPECT_GE(placed.left, row.left);
        EXPECT_LE(placed.left, row.right);
    }
}

TEST_F(MenuTest, DismissingTheMenuWithAClickOverTheSheetCopiesNothing)
{
    ImportAndShow(Fixture("tcc_issue_1.png"));
    Front();
    const POINT onSprite = ScreenOf(Dlg().m_hWnd, 20 + 10, 50 + 140);  // sprite 2
    // Without a menu, that click copies.
    PutMarker();
    MouseButton(onSprite, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([&] { return ClipboardName() == kTccNames[2]; }, 5000)) << ClipboardName();

    // The real menu, opened by a right-click below and right of that point, is
    // dismissed by the same click from another thread once it shows.
    PutMarker();
    const DWORD self = GetCurrentThreadId();
    std::atomic<bool> clicked{false}, done{false};
    std::thread driver([&] {
        if (WaitForMenuMode(self, true, 10000) &&
            windriver::WaitForWindow(GetCurrentProcessId(), L"#32768", nullptr, 5000)) {
            Sleep(100);
            MouseButton(onSprite, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
            clicked = true;
        }
        EndStuckMenu(self, Dlg().m_hWnd);
        done = true;
    });
    MouseButton(ScreenOf(Dlg().m_hWnd, 20 + 50, 50 + 235), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    PumpUntil([&] { return done.load(); }, 30000);
    driver.join();
    ASSERT_TRUE(clicked) << "the menu never showed";
    // Everything queued has been handled.
    Sleep(200);
    Pump();
    EXPECT_EQ(ClipboardName(), L"marker");
}

// The files lumbrack-unpack writes for the sheet (its library, as the tool calls it).
std::set<std::string> UnpackAsTheToolDoes(const std::wstring& sheet, const fs::path& out)
{
    const DescriptorRead read =
        ReadSheetDescriptor(CString(sheet.substr(0, sheet.size() - 3).c_str()) + L"plist", L"sample.png");
    EXPECT_EQ(read.status, DescriptorRead::Read);
    Image image;
    std::string error;
    EXPECT_TRUE(DecodePng(sheet.c_str(), image, error)) << error;
    WriteUnpack(image, read.descriptor, PlanUnpack(read.descriptor, UnpackOptions{}), out, UnpackOptions{});
    return Files(out);
}

// The sample sheet of the run command: 61 sprites, rotated frames, names in folders
// and Chinese names.
std::wstring SampleSheet()
{
    return RequireFixture(windriver::WinPath(std::string(LUMBRACK_SOURCE_DIR) + "/examples/sample.png"));
}

TEST_F(MenuTest, ExportPngWritesTheBytesLumbrackUnpackWrites)
{
    // The sample sheet: rotated frames, names in folders and Chinese names.
    const std::wstring sheet = SampleSheet();
    ImportAndShow(sheet);
    ASSERT_EQ(RowCount(), 61);
    const fs::path reference = fs::path(m_temp.Dir()) / L"reference";
    ASSERT_EQ(UnpackAsTheToolDoes(sheet, reference).size(), 61u);
    // The first row, the first rotated frame and the first Chinese name.
    int rotated = -1, chinese = -1;
    for (int row = RowCount() - 1; row >= 0; --row) {
        if (Dlg().m_view.SpriteAt(row).rotated) rotated = row;
        if (static_cast<unsigned char>(Dlg().m_view.SpriteAt(row).name[0]) >= 0x80) chinese = row;
    }
    ASSERT_GE(rotated, 0);
    ASSERT_GE(chinese, 0);
    for (int row : {0, rotated, chinese}) {
        const std::string name = Dlg().m_view.SpriteAt(row).name;
        SCOPED_TRACE(name);
        HookMenu(kSpriteExportOne);
        const std::wstring target = m_temp.Path(L"chosen " + std::to_wstring(row) + L".png");
        std::wstring proposed;
        std::thread driver([&] { proposed = FillDialog(target); });
        SelectRow(row);
        KeyboardMenu(Item(IDC_SPRITE_LIST));
        driver.join();
        // The sprite's own file name was proposed: the last part of its output path.
        EXPECT_EQ(proposed, FromUtf8(name.substr(name.rfind('/') + 1)).GetString());
        const std::string written = ReadAll(target);
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(written, ReadAll(reference / fs::u8path(name)));
        EXPECT_EQ(Text(IDC_INFO), L"已导出 1 个，拒绝 0 个");
    }
}

TEST_F(MenuTest, ExportAllWritesEverySpriteAndAsksOnceAboutFilesThatExist)
{
    const std::wstring sheet = SampleSheet();
    ImportAndShow(sheet);
    const fs::path reference = fs::path(m_temp.Dir()) / L"reference";
    const std::set<std::string> expected = UnpackAsTheToolDoes(sheet, reference);
    ASSERT_EQ(expected.size(), 61u);
    const std::wstring out = m_temp.SubDir(L"all");
    const auto same = [&] {
        if (Files(out) != expected) return false;
        for (const std::string& file : expected)
            if (ReadAll(fs::path(out) / fs::u8path(file)) != ReadAll(reference / fs::u8path(file)))
                return false;
        return true;
    };

    HookMenu(kSpriteExportAll);
    std::thread driver([&] { FillDialog(out); });
    ContextMenuAt(Dlg().m_hWnd, 20 + 10, 50 + 10);
    driver.join();
    ASSERT_EQ(m_seen.calls, 1);
    EXPECT_TRUE(same()) << "every sprite, byte for byte as lumbrack-unpack writes it";
    EXPECT_EQ(Text(IDC_INFO), L"已导出 61 个，拒绝 0 个");

    // Again into the same folder: one question for all 61 files.
    const fs::path spoiled = fs::path(out) / fs::u8path(*expected.begin());
    const struct {
        int answer;
        const wchar_t* info;
        bool restored;  // the spoiled file is written again
    } answers[] = {
        {IDCANCEL, L"before", false},
        {IDNO, L"已导出 0 个，拒绝 0 个，跳过 61 个", false},
        {IDYES, L"已导出 61 个，拒绝 0 个", true},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        std::ofstream(spoiled, std::ios::binary | std::ios::trunc) << "spoiled";
        SetDlgItemTextW(Dlg().m_hWnd, IDC_INFO, L"before");
        std::wstring question;
        std::thread answerer([&] {
            FillDialog(out);
            question = Answer(IsQuestion, a.answer);
        });
        ContextMenuAt(Dlg().m_hWnd, 20 + 10, 50 + 10);
        answerer.join();
        EXPECT_NE(question.find(L"已有 61 个"), std::wstring::npos) << question;
        EXPECT_EQ(Text(IDC_INFO), a.info);
        EXPECT_EQ(ReadAll(spoiled) == ReadAll(reference / fs::u8path(*expected.begin())), a.restored);
        EXPECT_EQ(Files(out), expected);
    }
}

TEST_F(MenuTest, RefusedNamesAreToldAsLumbrackUnpackPrintsThem)
{
    WritePng(m_temp.Path(L"sheet.png"), 64, 64, kBlue);
    WriteDescriptor(m_temp.Path(L"sheet.plist"), {{"ok.png", 0, 0, 10, 10, false},
                                                  {"con.png", 10, 0, 10, 10, false},
                                                  {"a//b.png", 20, 0, 10, 10, false}});
    ImportAndShow(m_temp.Path(L"sheet.png"));
    // The lines lumbrack-unpack prints for the two refused names.
    Descriptor descriptor;
    for (int row = 0; row < 3; ++row) descriptor.sprites.push_back(Dlg().m_view.SpriteAt(row));
    const UnpackPlan plan = PlanUnpack(descriptor, UnpackOptions{});
    ASSERT_EQ(plan.results[1].kind, UnpackResult::Refused);
    ASSERT_EQ(plan.results[2].kind, UnpackResult::Refused);

    const std::wstring out = m_temp.SubDir(L"out");
    HookMenu(kSpriteExportAll);
    std::wstring told;
    std::thread driver([&] {
        FillDialog(out);
        told = Answer(IsMessage, IDOK);
    });
    ContextMenuAt(Dlg().m_hWnd, 20 + 5, 50 + 5);
    driver.join();
    for (int i : {1, 2}) {
        const std::wstring line = L"refused \"" +
                                  std::wstring(FromUtf8(plan.results[size_t(i)].name).GetString()) + L"\": " +
                                  FromUtf8(plan.results[size_t(i)].reason).GetString();
        EXPECT_NE(told.find(line), std::wstring::npos) << told;
    }
    EXPECT_EQ(Files(out), std::set<std::string>{"ok.png"});
    EXPECT_EQ(Text(IDC_INFO), L"已导出 1 个，拒绝 2 个");
}

TEST_F(MenuTest, CancelStopsPartWayWhileTheWindowStaysAliveAndLeavesNoPartialFile)
{
    // 400 sprites of 8 x 8 on a 160 x 160 sheet.
    std::vector<Frame> frames;
    for (int i = 0; i < 400; ++i) {
        char name[16];
        snprintf(name, sizeof name, "s%03d.png", i);
        frames.push_back({name, i % 20 * 8, i / 20 * 8, 8, 8, false});
    }
    WritePng(m_temp.Path(L"sheet.png"), 160, 160, kBlue);
    WriteDescriptor(m_temp.Path(L"sheet.plist"), frames);
    ImportAndShow(m_temp.Path(L"sheet.png"));
    ASSERT_EQ(RowCount(), 400);

    // The writing thread waits after its fifth file until the driver, a person at the
    // window, has pressed "取消".
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, released = false;
    Dlg().m_menuHooks.exportProgress = [&](size_t done, size_t) {
        if (done != 5) return;
        std::unique_lock<std::mutex> lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
    };
    const std::wstring out = m_temp.SubDir(L"out");
    std::wstring shown, cancelling;
    bool answered = false, repainted = false;
    COLORREF sheetPixel = 0;
    std::thread driver([&] {
        FillDialog(out);
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return held; });
        }
        HWND progress = WaitForOwnDialog(L"全部导出", nullptr);
        if (progress) {
            // The main window answers and paints while the export runs.
            DWORD_PTR ignored = 0;
            answered =
                SendMessageTimeoutW(Dlg().m_hWnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 3000, &ignored) != 0;
            InvalidateRect(Dlg().m_hWnd, nullptr, TRUE);
            repainted = PumpUntil([&] { return !GetUpdateRect(Dlg().m_hWnd, nullptr, FALSE); }, 3000);
            sheetPixel = windriver::CaptureClient(Dlg().m_hWnd, true).At(20 + 5, 50 + 5);
            HWND text = GetDlgItem(progress, IDC_PROGRESS_TEXT);
            PumpUntil([&] { return windriver::WindowText(text) == L"正在导出… 4 / 400"; }, 5000);
            shown = windriver::WindowText(text);
            SendMessageTimeoutW(GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000,
                                &ignored);
            cancelling = windriver::WindowText(text);
        }
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    });
    HookMenu(kSpriteExportAll);
    ContextMenuAt(Dlg().m_hWnd, 20 + 5, 50 + 5);
    driver.join();
    EXPECT_TRUE(answered) << "the main window did not answer during the export";
    EXPECT_TRUE(repainted) << "the main window did not paint during the export";
    EXPECT_EQ(sheetPixel, kBlue);
    EXPECT_EQ(shown, L"正在导出… 4 / 400");
    EXPECT_EQ(cancelling, L"正在取消…");
    EXPECT_TRUE(WaitUntilGone(L"全部导出"));

    const std::set<std::string> files = Files(out);
    EXPECT_GE(files.size(), 5u);
    EXPECT_LT(files.size(), 400u);
    for (const std::string& file : files) {
        // Only whole sprite files: no temporary file, nothing cut short.
        EXPECT_EQ(file.size(), 8u) << file;
        EXPECT_EQ(file[0], 's') << file;
        Image image;
        std::string error;
        EXPECT_TRUE(DecodePng(CString((std::wstring(out) + L"\\" + FromUtf8(file).GetString()).c_str()),
                              image, error))
            << file << ": " << error;
    }
    EXPECT_EQ(Text(IDC_INFO), L"已导出 " + std::to_wstring(files.size()) + L" 个，拒绝 0 个，已取消");
}

}  // namespace
}  // namespace viewertest
