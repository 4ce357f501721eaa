#pragma once
// Helpers of the application-shell tests.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/pump.h"

namespace apptest {

// The About box's caption, "关于 Lumbrack", spelled by code point.
extern const wchar_t kAboutCaption[];

// "Z:\a\b" for a Unix path "/a/b" (how Wine reaches the host's files).
std::wstring WinPath(const char* unixPath);
// The real Lumbrack.exe of this build.
std::wstring LumbrackExe();

// Text of a window, also of another process (WM_GETTEXT with a time-out).
std::wstring WindowText(HWND hwnd);
std::wstring ClassName(HWND hwnd);

// The first visible top-level window of process pid (0: this process) whose caption
// is `caption`; nullptr when there is none.
HWND FindTopLevel(DWORD pid, const wchar_t* caption);

// The major file version in a DLL's version block, 0 if unknown.
DWORD FileMajorVersion(const std::wstring& path);

// Whether the comctl32.dll at `path` is the common controls version 6: its file
// version says 6, or it is the one of the side-by-side assembly
// Microsoft.Windows.Common-Controls 6.0 (Wine's copy there reports 5.81 inside).
bool IsCommonControls6(const std::wstring& path);

// Full paths of the modules named `name` (case-insensitive) loaded in process pid.
std::vector<std::wstring> LoadedModules(DWORD pid, const wchar_t* name);

}  // namespace apptest
