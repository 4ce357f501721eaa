/*
 * Tests run the real main window inside this process. A global environment brings up the common
 * controls, GDI+ and the application object before the first test, and ViewerTest then builds a
 * fresh dialog for each test and destroys it afterwards. The mouse and button helpers send their
 * messages synchronously and then call Pump, so that whatever was posted meanwhile is handled
 * before a test reads a label, a list cell or the pixels. WritePng and WritePixels draw through
 * GDI+ and so work only while that environment is up.
 */
#include "tests/win/viewer/viewertest.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <fstream>

#include "tests/support/fixture.h"

namespace viewertest {

namespace {

using namespace Gdiplus::DllExports;

// What the application does at start-up, once for the whole test program: the
// common controls, GDI+ and the application object (icon loader).
class WindowEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
        m_app.reset(new CWinApp);
    }
    void TearDown() override
    {
        // The application object goes before GDI+ shuts down, since GDI+ objects must be released
        // while the library is still running.
        m_app.reset();
        Gdiplus::GdiplusShutdown(m_token);
    }

private:
    ULONG_PTR m_token = 0;
    std::unique_ptr<CWinApp> m_app;
};

// Registered during static initialisation, before the tests are run. The test framework owns the
// object and deletes it, so nothing here may.
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new WindowEnvironment);

// Empties the folder depth first, because RemoveDirectoryW refuses one that still has entries.
// Failures are ignored: a file still held open stays behind, and so do the folders above it.
void RemoveTree(const std::wstring& dir)
{
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            // Following these two would recurse into the same folder or climb to its parent. The
            // continue still evaluates the loop condition, so the search moves on.
            if (name == L"." || name == L"..") continue;
            std::wstring path = dir + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &fd));
        // An open search handle holds the directory, so it is closed before the removal below.
        FindClose(find);
    }
    RemoveDirectoryW(dir.c_str());
}

}  // namespace

TempDir::TempDir()
{
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test programs running side by side apart, the counter the folders
    // within one: the third folder of process 4120 ends in 4120-3. GetTempPathW already ends its
    // result with a backslash.
    m_dir = std::wstring(temp) + L"lumbrack-viewer-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    CreateDirectoryW(m_dir.c_str(), nullptr);
}

TempDir::~TempDir()
{
    RemoveTree(m_dir);
}

std::wstring TempDir::SubDir(const std::wstring& name) const
{
    std::wstring dir = Path(name);
    // Creates one level only. If the folder exists already the call fails without harm and the
    // path is returned all the same.
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

bool WritePng(const std::wstring& path, int width, int height, COLORREF colour)
{
    static const CLSID kPngEncoder = {
        0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap) != Gdiplus::Ok)
        return false;
    Gdiplus::GpGraphics* graphics = nullptr;
    GdipGetImageGraphicsContext(bitmap, &graphics);
    // COLORREF keeps red in the low byte, GDI+ wants it above green and blue with alpha on top:
    // RGB(255, 128, 0), which is 0x000080FF, becomes 0xFFFF8000.
    GdipGraphicsClear(graphics,
                      0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
    GdipDeleteGraphics(graphics);
    bool ok = GdipSaveImageToFile(bitmap, path.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
    GdipDisposeImage(bitmap);
    return ok;
}

bool WritePixels(const std::wstring& path, int width, int height, UINT32 (*argb)(int x, int y))
{
    static const CLSID kPngEncoder = {
        0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    std::vector<UINT32> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] = argb(x, y);
    Gdiplus::GpBitmap* bitmap = nullptr;
    // GDI+ uses this buffer without copying it, so pixels must outlive the bitmap. Rows lie top
    // down without padding, hence a stride of width * 4 bytes.
    if (GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppARGB,
                                  reinterpret_cast<BYTE*>(pixels.data()), &bitmap) != Gdiplus::Ok)
        return false;
    bool ok = GdipSaveImageToFile(bitmap, path.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
    GdipDisposeImage(bitmap);
    return ok;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    // Binary mode keeps a line feed one byte, so the file holds exactly the given bytes. A failed
    // open sets the stream's fail state and comes back as false.
    std::ofstream out(path.c_str(), std::ios::binary);
    out << bytes;
    return bool(out);
}

bool WriteDescriptor(const std::wstring& path, const std::vector<Frame>& sprites, bool withMetadata,
                     bool complete)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "    <dict>\n"
        "        <key>frames</key>\n"
        "        <dict>\n";
    for (const Frame& s : sprites) {
        std::string rect = "{{" + std::to_string(s.x) + "," + std::to_string(s.y) + "},{" +
                           std::to_string(s.w) + "," + std::to_string(s.h) + "}}";
        // The name goes in as it is, without XML escaping.
        text += "            <key>" + s.name + "</key>\n";
        text += "            <dict>\n";
        text += "                <key>frame</key>\n";
        text += "                <string>" + rect + "</string>\n";
        text += "                <key>offset</key>\n";
        text += "                <string>{0,0}</string>\n";
        text += "                <key>rotated</key>\n";
        text += std::string("                ") + (s.rotated ? "<true/>" : "<false/>") + "\n";
        // Zero offset, a colour rectangle from 0,0 and a source of the same size together describe
        // an untrimmed sprite.
        text += "                <key>sourceColorRect</key>\n";
        text += "                <string>{{0,0},{" + std::to_string(s.w) + "," + std::to_string(s.h) +
                "}}</string>\n";
        text += "                <key>sourceSize</key>\n";
        text +=
            "                <string>{" + std::to_string(s.w) + "," + std::to_string(s.h) + "}</string>\n";
        text += "            </dict>\n";
    }
    text += "        </dict>\n";
    if (withMetadata) {
        text +=
            "        <key>metadata</key>\n"
            "        <dict>\n"
            "            <key>format</key>\n"
            "            <integer>2</integer>\n"
            "            <key>realTextureFileName</key>\n"
            "            <string>sheet.png</string>\n"
            "            <key>size</key>\n"
            "            <string>{256,256}</string>\n"
            "            <key>smartupdate</key>\n"
            "            <string>$TexturePacker:SmartUpdate:0$</string>\n"
            "            <key>textureFileName</key>\n"
            "            <string>sheet.png</string>\n"
            "        </dict>\n";
    }
    if (complete) text += "    </dict>\n</plist>\n";
    return WriteBytes(path, text);
}

std::wstring Fixture(const char* name)
{
    return RequireFixture(windriver::WinPath(FixtureUnixPath(name)));
}

void ViewerTest::SetUp()
{
    // A test that moved the real pointer may have left it where this window opens:
    // parked outside, no pointer move of its own reaches the new window.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    m_dlg.reset(new CLumbrackDlg);
    // A failed assertion ends SetUp and skips the test body, but TearDown still runs, which is why
    // it checks for both the object and its window.
    ASSERT_TRUE(m_dlg->Create(IDD_MAIN)) << "main window not created from its template";
    ASSERT_NE(m_dlg->m_hWnd, nullptr);
    Pump();
}

void ViewerTest::TearDown()
{
    // The window is destroyed while its object still exists, because destruction sends it further
    // messages.
    if (m_dlg && m_dlg->m_hWnd) m_dlg->DestroyWindow();
    m_dlg.reset();
    Pump();
}

void ViewerTest::Pump()
{
    MSG msg;
    // Takes what is queued now and never waits. A WM_QUIT is removed like any other message and
    // does not end the loop.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring ViewerTest::Text(int id) const
{
    wchar_t buf[1024] = L"";
    ::GetWindowTextW(Item(id), buf, 1024);
    return buf;
}

// The command goes straight to the dialog, not through the button, so a disabled button would be
// obeyed too. A test that cares must check the button's state itself.
void ViewerTest::Click(int id)
{
    ::SendMessageW(m_dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(Item(id)));
    Pump();
}

void ViewerTest::Import(const std::wstring& fullPath)
{
    // The name is what follows the last slash of either kind. Without one, npos + 1 wraps to 0 and
    // the whole string is the name.
    m_dlg->ImportPng(CString(fullPath.substr(fullPath.find_last_of(L"\\/") + 1).c_str()), fullPath.c_str());
}

void ViewerTest::ImportAndShow(const std::wstring& fullPath)
{
    Import(fullPath);
    Click(IDC_SHOW);
}

void ViewerTest::MouseMove(int x, int y)
{
    ::SendMessageW(m_dlg->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Pump();
}

// Sends the release as well, so one call is a complete click and no press is left pending.
void ViewerTest::LButtonDown(int x, int y)
{
    ::SendMessageW(m_dlg->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(m_dlg->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Pump();
}

void ViewerTest::DoubleClickRow(int row)
{
    HWND list = Item(IDC_SPRITE_LIST);
    LVITEMW none = {};
    none.stateMask = LVIS_SELECTED;
    ::SendMessageW(list, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&none));  // clear every selection
    POINT at = {5, 5};
    if (row >= 0) {
        LVITEMW sel = {};
        sel.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        sel.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&sel));
        // The left field carries the request in and is overwritten with the rectangle. The row has
        // to be scrolled into view, or the point computed from it lies outside the list.
        RECT rc = {LVIR_BOUNDS, 0, 0, 0};
        ::SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), LPARAM(&rc));
        at = {rc.left + 10, (rc.top + rc.bottom) / 2};
    } else {
        RECT rc;
        ::GetClientRect(list, &rc);
        // Near the bottom edge there is no row as long as the rows do not fill the list.
        at = {10, rc.bottom - 5};
    }
    // The list itself turns the double-click into its NM_DBLCLK notification.
    ::SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    Pump();
}

bool ViewerTest::NoMark() const
{
    const MarkRect& mark = m_dlg->m_view.Mark();
    return mark.x == 0 && mark.y == 0 && mark.w == 0 && mark.h == 0;
}

int ViewerTest::RowCount() const
{
    return int(::SendMessageW(Item(IDC_SPRITE_LIST), LVM_GETITEMCOUNT, 0, 0));
}

std::wstring ViewerTest::Cell(int row, int col) const
{
    wchar_t buf[512] = L"";
    LVITEMW item = {};
    item.iSubItem = col;
    item.pszText = buf;
    item.cchTextMax = 512;
    ::SendMessageW(Item(IDC_SPRITE_LIST), LVM_GETITEMTEXTW, WPARAM(row), LPARAM(&item));
    return buf;
}

int ViewerTest::SelectedRow() const
{
    // Starting from -1 makes the search include row 0.
    return int(
        ::SendMessageW(Item(IDC_SPRITE_LIST), LVM_GETNEXTITEM, WPARAM(-1), MAKELPARAM(LVNI_SELECTED, 0)));
}

windriver::Capture ViewerTest::Paint()
{
    ::RedrawWindow(m_dlg->m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    return windriver::CaptureClient(m_dlg->m_hWnd, true);
}

}  // namespace viewertest
