// lumbrack-probe: starts Lumbrack with a sheet as a user's action would and reports
// what its window shows, for the package test (tests/package/package_test.py).
//
//   lumbrack-probe --exe PROGRAM SHEET [--hold]     runs "PROGRAM" "SHEET"
//   lumbrack-probe --progid PROGID SHEET [--hold]   runs the open command of PROGID
//                                                   (the user's classes, else the
//                                                   machine's), %1 = SHEET
//
// Waits (bounded) for the window "Lumbrack" of the started process and for its
// sprite list to fill, then prints, UTF-8, one "key: value" a line: the command
// line, the program's path, the rows listed, the file name and info line shown and
// the window's place on screen. With --hold it then prints "ready" and waits for a
// line on standard input (at most 60 s) before it closes the window, so that a
// screenshot can be taken. Exit 0 when the window listed rows and the program
// ended by itself after WM_CLOSE; 1 otherwise; 2 for wrong usage.

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "res/resource.h"
#include "tests/e2e/windriver.h"

namespace {

constexpr int kWindowWaitMs = 60000;
constexpr int kRowsWaitMs = 30000;
constexpr DWORD kHoldMs = 60000;
constexpr DWORD kExitWaitMs = 15000;

void Print(const char* key, const std::wstring& value)
{
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, value.c_str(), int(value.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value.c_str(), int(value.size()), &text[0], size, nullptr, nullptr);
    std::printf("%s: %s\n", key, text.c_str());
    std::fflush(stdout);
}

// The default value of PROGID\shell\open\command as the shell of Windows reads
// it: the user's classes (HKEY_CURRENT_USER\Software\Classes) over the machine's
// (HKEY_CLASSES_ROOT shows both merged on Windows; Wine's shows the machine's only).
bool OpenCommand(const std::wstring& progId, std::wstring& command)
{
    const std::wstring key = progId + L"\\shell\\open\\command";
    const struct {
        HKEY root;
        std::wstring key;
    } places[] = {{HKEY_CURRENT_USER, L"Software\\Classes\\" + key}, {HKEY_CLASSES_ROOT, key}};
    for (const auto& place : places) {
        DWORD bytes = 0;
        const DWORD kinds = RRF_RT_REG_SZ;  // a REG_EXPAND_SZ comes expanded
        if (RegGetValueW(place.root, place.key.c_str(), nullptr, kinds, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS)
            continue;
        std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
        if (RegGetValueW(place.root, place.key.c_str(), nullptr, kinds, nullptr, &value[0], &bytes) !=
            ERROR_SUCCESS)
            continue;
        value.resize(wcslen(value.c_str()));
        command = value;
        return true;
    }
    return false;
}

// The command with every %1 replaced by the file, as the shell starts a verb.
std::wstring WithFile(std::wstring command, const std::wstring& file)
{
    for (size_t at = command.find(L"%1"); at != std::wstring::npos;
         at = command.find(L"%1", at + file.size()))
        command.replace(at, 2, file);
    return command;
}

std::wstring ImagePath(HANDLE process)
{
    wchar_t path[MAX_PATH * 4];
    DWORD size = DWORD(sizeof(path) / sizeof(path[0]));
    return QueryFullProcessImageNameW(process, 0, path, &size) ? std::wstring(path, size) : L"";
}

DWORD WINAPI ReadOneLine(LPVOID event)
{
    char c = 0;
    DWORD read = 0;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    while (ReadFile(in, &c, 1, &read, nullptr) && read == 1 && c != '\n') {}
    SetEvent(static_cast<HANDLE>(event));
    return 0;
}

int Usage()
{
    std::fputs(
        "usage: lumbrack-probe --exe PROGRAM SHEET [--hold]\n"
        "       lumbrack-probe --progid PROGID SHEET [--hold]\n",
        stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4 || argc > 5) return Usage();
    const std::wstring mode = argv[1], what = argv[2], sheet = argv[3];
    const bool hold = argc == 5 && std::wstring(argv[4]) == L"--hold";
    if (argc == 5 && !hold) return Usage();

    std::wstring command;
    if (mode == L"--exe") {
        command = L"\"" + what + L"\" \"" + sheet + L"\"";
    } else if (mode == L"--progid") {
        if (!OpenCommand(what, command)) {
            Print("error", L"no open command of " + what);
            return 1;
        }
        Print("progid command", command);
        command = WithFile(command, sheet);
    } else {
        return Usage();
    }
    Print("command", command);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    std::wstring line = command;
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        Print("error", L"the command cannot be started (error " + std::to_wstring(GetLastError()) + L")");
        return 1;
    }
    Print("program", ImagePath(process.hProcess));

    int status = 1;
    HWND window = windriver::WaitForWindow(process.dwProcessId, L"#32770", L"Lumbrack", kWindowWaitMs);
    if (!window) {
        Print("error", L"no window \"Lumbrack\" within 60 s");
    } else {
        HWND list = GetDlgItem(window, IDC_SPRITE_LIST);
        int rows = 0;
        PumpUntil([&] { return (rows = windriver::ListItemCount(list)) > 0; }, kRowsWaitMs);
        Sleep(500);  // the count settles; the info line is written with the rows
        rows = windriver::ListItemCount(list);
        Print("rows", std::to_wstring(rows));
        Print("file", windriver::WindowText(GetDlgItem(window, IDC_FILE_NAME)));
        Print("info", windriver::WindowText(GetDlgItem(window, IDC_INFO)));
        RECT r = {};
        GetWindowRect(window, &r);
        Print("window", std::to_wstring(r.right - r.left) + L"x" + std::to_wstring(r.bottom - r.top) + L"+" +
                            std::to_wstring(r.left) + L"+" + std::to_wstring(r.top));
        if (hold) {
            HANDLE lineRead = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            HANDLE reader = CreateThread(nullptr, 0, ReadOneLine, lineRead, 0, nullptr);
            Print("ready", L"");
            WaitForSingleObject(lineRead, kHoldMs);
            if (reader) CloseHandle(reader);  // a reader still waiting ends with the process
            CloseHandle(lineRead);
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process.hProcess, kExitWaitMs) == WAIT_OBJECT_0) {
            DWORD code = 1;
            GetExitCodeProcess(process.hProcess, &code);
            Print("exit", std::to_wstring(code));
            status = rows > 0 && code == 0 ? 0 : 1;
        } else {
            Print("error", L"the program did not end within 15 s of WM_CLOSE");
        }
    }
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}
