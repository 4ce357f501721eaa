// The export's progress window on its own: it starts the work once it exists,
// shows only the newest count (a flood of reports leaves one message to handle),
// asks the work to stop once however often "取消" is pressed, and ends only when
// the work says it has finished.

#include "tests/win/viewer/viewertest.h"

#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include "viewer/progressdlg.h"

namespace viewertest {
namespace {

TEST(ProgressWindow, EndsAtOnceWhenTheWorkCannotStart)
{
    CProgressDlg refused(
        nullptr, [](CProgressDlg&) { return false; }, nullptr);
    EXPECT_EQ(refused.DoModal(), IDABORT);
    CProgressDlg failed(
        nullptr, [](CProgressDlg&) -> bool { throw std::bad_alloc(); }, nullptr);
    EXPECT_EQ(failed.DoModal(), IDABORT);
}

TEST(ProgressWindow, ManyReportsLeaveOneMessageAndTheNewestCountIsShown)
{
    int queued = -1;
    std::wstring shown;
    std::thread worker;
    CProgressDlg dialog(
        nullptr,
        [&](CProgressDlg& dlg) {
            // Here the window's thread handles no message: every report waits.
            for (size_t done = 1; done <= 100000; ++done) dlg.Report(done, 100000);
            MSG msg;
            std::vector<MSG> posted;
            while (PeekMessageW(&msg, dlg.m_hWnd, 0, 0, PM_REMOVE)) posted.push_back(msg);
            queued = int(posted.size());
            for (MSG& m : posted) DispatchMessageW(&m);
            wchar_t text[64] = L"";
            GetDlgItemTextW(dlg.m_hWnd, IDC_PROGRESS_TEXT, text, 64);
            shown = text;
            worker = std::thread([&dlg] { dlg.Finish(); });
            return true;
        },
        nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    worker.join();
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(shown, L"正在导出… 100000 / 100000");
}

TEST(ProgressWindow, CancelAsksOnceAndTheWindowWaitsForTheWorksEnd)
{
    std::atomic<int> cancels{0};
    std::atomic<bool> stop{false};
    std::thread worker;
    HWND window = nullptr;
    CProgressDlg dialog(
        nullptr,
        [&](CProgressDlg& dlg) {
            window = dlg.m_hWnd;
            worker = std::thread([&dlg, &stop] {
                for (size_t done = 1; !stop; ++done) {
                    dlg.Report(done, 1000000);
                    Sleep(1);
                }
                dlg.Finish();
            });
            return true;
        },
        [&] {
            ++cancels;
            stop = true;
        });
    std::thread person([&] {
        HWND found = windriver::WaitForWindow(GetCurrentProcessId(), L"#32770", L"全部导出", 10000);
        DWORD_PTR ignored = 0;
        for (int press = 0; press < 3 && found; ++press)
            SendMessageTimeoutW(found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0, SMTO_ABORTIFHUNG,
                                3000, &ignored);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    person.join();
    worker.join();
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(cancels.load(), 1);
    EXPECT_TRUE(dialog.CancelAsked());
}

}  // namespace
}  // namespace viewertest
