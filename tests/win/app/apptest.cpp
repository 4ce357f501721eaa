/*
 * Lets the window tests read window texts, find a top-level window by process and caption, and
 * inspect the version blocks and modules of a process. FindTopLevel hands EnumWindows a FindData
 * on its own stack; FindProc fills in the result there and reads captions through WindowText.
 * Linking this code also registers a global environment that starts GDI+ and the common controls
 * before the first test and shuts GDI+ down after the last.
 */
#include "tests/win/app/apptest.h"

#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <vector>

namespace apptest {

const wchar_t kAboutCaption[] = L"\u5173\u4e8e Lumbrack";

std::wstring WinPath(const char* unixPath)
{
    std::wstring path;
    for (const char* p = unixPath; *p; ++p) path += wchar_t(*p == '/' ? '\\' : *p);
    // Only an absolute path gets the drive: "/a/b" becomes "Z:\a\b", while "a/b" stays relative as
    // "a\b".
    if (!path.empty() && path[0] == L'\\') path = L"Z:" + path;
    return path;
}

std::wstring LumbrackExe()
{
    return WinPath(LUMBRACK_EXE);
}

std::wstring WindowText(HWND hwnd)
{
    wchar_t buffer[1024] = {};
    DWORD_PTR copied = 0;
    // The time-out keeps a hung window from blocking the run; the placeholder then makes the
    // caller's comparison fail visibly. The 1024 includes the terminator, so longer texts are cut
    // to 1023 characters.
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, LPARAM(buffer), SMTO_ABORTIFHUNG, 5000, &copied))
        return L"<no answer>";
    return std::wstring(buffer, size_t(copied));
}

std::wstring ClassName(HWND hwnd)
{
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

namespace {
struct FindData {
    DWORD pid;
    const wchar_t* caption;
    HWND found;
};
BOOL CALLBACK FindProc(HWND hwnd, LPARAM lParam)
{
    auto* data = reinterpret_cast<FindData*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // The text is compared last because asking for it sends a message that may wait up to 5 s;
    // windows of other processes and hidden ones are never asked. Returning FALSE ends the
    // enumeration at the first match.
    if (pid == data->pid && IsWindowVisible(hwnd) && WindowText(hwnd) == data->caption) {
        data->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND FindTopLevel(DWORD pid, const wchar_t* caption)
{
    FindData data{pid ? pid : GetCurrentProcessId(), caption, nullptr};
    EnumWindows(FindProc, LPARAM(&data));
    return data.found;
}

DWORD FileMajorVersion(const std::wstring& path)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (!size) return 0;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return 0;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed) return 0;
    return HIWORD(fixed->dwFileVersionMS);
}

bool IsCommonControls6(const std::wstring& path)
{
    if (FileMajorVersion(path) == 6) return true;
    std::wstring lower = path;
    for (auto& c : lower) c = wchar_t(towlower(c));
    // The trailing "_6." matters: the folder of a version 5.82 assembly has the same name and key
    // token and must not match.
    return lower.find(L"\\winsxs\\") != std::wstring::npos &&
           lower.find(L"_microsoft.windows.common-controls_6595b64144ccf1df_6.") != std::wstring::npos;
}

std::vector<std::wstring> LoadedModules(DWORD pid, const wchar_t* name)
{
    std::vector<std::wstring> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    MODULEENTRY32W entry = {};
    // Module32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szModule, name) == 0) found.push_back(entry.szExePath);
    CloseHandle(snapshot);
    return found;
}

namespace {
// GDI+ for the whole run, as the application starts it.
class GdiplusEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
        INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&init);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }

private:
    ULONG_PTR m_token = 0;
};
// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object; it must not be deleted here.
const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new GdiplusEnvironment);
}  // namespace

}  // namespace apptest
