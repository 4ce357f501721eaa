// The open-file and save-file dialogs and the folder picker, driven from another
// thread as a person would use them.
#include <gtest/gtest.h>
#include <thread>
#include "framework/win/afxwin.h"
#include "tests/win/framework/testres.h"
#include "tests/win/framework/testwin.h"

namespace {

// Waits for the file dialog of `thread`, types `path` into its file-name box and
// presses Open (or Cancel when path is null). Returns the edit id it found.
int DriveFileDialog(DWORD thread, const wchar_t* path)
{
    // A thousand tries with a 10 ms pause give the dialog roughly ten seconds to appear; after
    // that -2 reports that none did.
    for (int i = 0; i < 1000; ++i) {
        HWND dlg = FindDialogOfThread(thread);
        if (dlg) {
            ::Sleep(200);  // let it finish filling itself
            // The cancel command is posted, not sent, so this thread returns without waiting for
            // the dialog to close. The 0 it returns can't be mistaken for an edit id, as both ids
            // are positive.
            if (!path) {
                ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return 0;
            }
            // 0x480: the item-based dialog's file-name box; 0x47C: the classic one's.
            for (int id : {0x480, 0x47C}) {
                // GetDlgItem looks at direct children, so a box nested in a combo box is missed
                // here and then sought under the other id. When 0x480 has no direct child, the
                // Edit inside 0x47C is taken, and the result is still 0x480.
                HWND edit = ::GetDlgItem(dlg, id);
                if (!edit) {
                    // The item-based dialog keeps its box inside a combo box.
                    edit = ::FindWindowExW(::GetDlgItem(dlg, id == 0x480 ? 0x47C : 0x480), nullptr, L"Edit",
                                           nullptr);
                }
                // The text is sent, so it is in the box before the click on Open is queued. The
                // click is posted, because a sent one would hold this thread while the dialog acts
                // on it.
                if (edit) {
                    ::SendMessageW(edit, WM_SETTEXT, 0, LPARAM(path));
                    ::PostMessageW(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
                    return id;
                }
            }
            // A dialog was there but neither id led to a box. The negative value fails the
            // callers' checks and stays distinct from -2, where no dialog came.
            return -1;
        }
        ::Sleep(10);
    }
    return -2;
}

CString TempFile(const wchar_t* name)
{
    // GetTempPathW ends its result with a backslash, so the file name can be appended directly.
    wchar_t dir[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, dir);
    CString path = CString(dir) + name;
    // The empty file has to exist because the open dialog is given OFN_FILEMUSTEXIST.
    // CREATE_ALWAYS also accepts one left by an earlier run.
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ::CloseHandle(file);
    return path;
}

TEST(FileDialog, ChosenPathAndNameBothStyles)
{
    CString path = TempFile(L"lumbrack_filedialog_test.png");
    // The id is taken here, outside the lambda: inside it, the call would name the driver thread,
    // which owns no dialog.
    DWORD self = ::GetCurrentThreadId();
    for (BOOL vista : {TRUE, FALSE}) {
        CFileDialog dialog(TRUE, L"png", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                           L"PNG图片(*.png)|*.png|所有文件(*.*)|*.*||", nullptr, 0, vista);
        int found = 0;
        // The driver must be running before DoModal, which holds this thread until the dialog
        // closes.
        std::thread driver([&] { found = DriveFileDialog(self, path); });
        INT_PTR result = dialog.DoModal();
        // Joining first makes `found` complete before it is read, and ends the thread before the
        // locals it refers to go away.
        driver.join();
        EXPECT_GT(found, 0) << "vista style " << vista;
        EXPECT_EQ(IDOK, result) << "vista style " << vista;
        // Windows paths ignore case, so a difference in case alone is no failure.
        EXPECT_EQ(0, lstrcmpiW(path, dialog.GetPathName())) << "vista style " << vista;
        EXPECT_EQ(CString(L"lumbrack_filedialog_test.png"), dialog.GetFileName());
    }
    ::DeleteFileW(path);
}

// The text of the file dialog's name box of `thread` once it shows, or "<none>".
std::wstring ProposedName(DWORD thread)
{
    for (int i = 0; i < 1000; ++i) {
        if (HWND dlg = FindDialogOfThread(thread)) {
            ::Sleep(200);
            wchar_t text[MAX_PATH] = L"";
            ::GetWindowTextW(::GetDlgItem(dlg, 0x480), text, MAX_PATH);
            return text;
        }
        ::Sleep(10);
    }
    return L"<none>";
}

TEST(FileDialog, SaveProposesTheNameAndGivesTheChosenPath)
{
    wchar_t dir[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, dir);
    // The file is deleted first for two reasons: an existing one would raise the overwrite prompt,
    // which the driver doesn't answer, and the last check needs the path to be free.
    const CString path = CString(dir) + L"lumbrack_save_test.png";
    ::DeleteFileW(path);
    DWORD self = ::GetCurrentThreadId();
    CFileDialog dialog(FALSE, L"png", L"精灵.png", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       L"PNG图片(*.png)|*.png|所有文件(*.*)|*.*||");
    std::wstring proposed;
    int found = 0;
    std::thread driver([&] {
        // The proposed name must be read before DriveFileDialog replaces it with the full path.
        proposed = ProposedName(self);
        found = DriveFileDialog(self, path);
    });
    const INT_PTR result = dialog.DoModal();
    driver.join();
    EXPECT_EQ(proposed, L"精灵.png") << "the item-based save dialog proposes the name";
    EXPECT_EQ(found, 0x480);
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(0, lstrcmpiW(path, dialog.GetPathName()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(path)) << "a save dialog writes nothing";
}

TEST(FileDialog, FolderPickerGivesTheChosenFolderOrNothing)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const CString folder = CString(temp) + L"lumbrack_folder_test";
    ::CreateDirectoryW(folder, nullptr);
    DWORD self = ::GetCurrentThreadId();
    {
        CFolderPickerDialog picker;
        std::thread driver([&] { DriveFileDialog(self, folder); });
        EXPECT_EQ(IDOK, picker.DoModal());
        driver.join();
        EXPECT_EQ(0, lstrcmpiW(folder, picker.GetFolderPath())) << picker.GetFolderPath().GetString();
    }
    {
        // The picker starts with a folder set, so the empty result after Cancel shows that the
        // starting folder isn't passed off as a choice.
        CFolderPickerDialog picker(folder);
        std::thread driver([&] { DriveFileDialog(self, nullptr); });
        EXPECT_EQ(IDCANCEL, picker.DoModal());
        driver.join();
        EXPECT_EQ(CString(), picker.GetFolderPath());
    }
    ::RemoveDirectoryW(folder);
}

TEST(FileDialog, CancelGivesIdCancelAndNoPath)
{
    DWORD self = ::GetCurrentThreadId();
    CFileDialog dialog(TRUE, L"png", nullptr, OFN_FILEMUSTEXIST, L"PNG(*.png)|*.png||");
    // The null path takes the driver's Cancel branch.
    std::thread driver([&] { DriveFileDialog(self, nullptr); });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    driver.join();
    EXPECT_EQ(CString(), dialog.GetPathName());
    EXPECT_EQ(CString(), dialog.GetFileName());
}

}  // namespace
