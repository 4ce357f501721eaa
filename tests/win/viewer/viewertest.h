#pragma once
// Shared by the main-window tests: the window created modeless from its real
// template, the user's actions as the messages they produce, generated sheets and
// descriptors in a temporary folder, and the window's pixels.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/windriver.h"
#include "tests/support/records.h"
#include "viewer/lumbrackdlg.h"

namespace viewertest {

// One sprite block of a generated descriptor.
struct Frame {
    std::string name;
    int x, y, w, h;
    bool rotated;
};

// A folder of its own under the temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::wstring Path(const std::wstring& name) const { return m_dir + L"\\" + name; }
    const std::wstring& Dir() const { return m_dir; }
    // A subfolder (created) for files of the same name as elsewhere.
    std::wstring SubDir(const std::wstring& name) const;

private:
    std::wstring m_dir;
};

// A width x height PNG of one opaque colour.
bool WritePng(const std::wstring& path, int width, int height, COLORREF colour);
// A width x height PNG whose pixel (x, y) is argb(x, y) (0xAARRGGBB).
bool WritePixels(const std::wstring& path, int width, int height, UINT32 (*argb)(int x, int y));
// Any bytes as a file (an image that cannot be decoded, for instance).
bool WriteBytes(const std::wstring& path, const std::string& bytes);
// A descriptor in the packing tool's layout: six header lines, 13 lines per sprite,
// then the metadata block (which yields the trailing pseudo-record) unless
// withMetadata is false, in which case only the three closing lines follow. Without
// `complete`, the last two closing lines are left out: the file is cut short, no
// well-formed XML, and read by line position.
bool WriteDescriptor(const std::wstring& path, const std::vector<Frame>& sprites, bool withMetadata = true,
                     bool complete = true);

// The real sheets beside the tests.
std::wstring Fixture(const char* name);

class ViewerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CLumbrackDlg& Dlg() { return *m_dlg; }
    HWND Item(int id) const { return ::GetDlgItem(m_dlg->m_hWnd, id); }
    std::wstring Text(int id) const;
    void Click(int id);                         // BN_CLICKED, as a button press sends it
    void Import(const std::wstring& fullPath);  // what a successful choice in the dialog does
    void ImportAndShow(const std::wstring& fullPath);
    void MouseMove(int x, int y);
    void LButtonDown(int x, int y);
    void DoubleClickRow(int row);  // selects the row (-1: none) and double-clicks the list
    int RowCount() const;
    std::wstring Cell(int row, int col) const;
    bool NoMark() const;         // the marked rectangle is 0, 0, 0, 0
    windriver::Capture Paint();  // repaints now and captures the client area
    int SelectedRow() const;     // the first selected row of the list, -1 when none
    void Pump();

    std::unique_ptr<CLumbrackDlg> m_dlg;
    TempDir m_temp;
};

}  // namespace viewertest
