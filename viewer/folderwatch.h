#pragma once
// FolderWatch: tells a window when some files of one folder change. A worker
// thread waits on the folder (ReadDirectoryChangesW) and posts a message to the
// window whenever a file of one of the watched names is created, written, resized,
// removed, or renamed to or from that name (a packer that writes a temporary file
// and renames it over the sheet shows up as a rename). Names are matched as
// Windows matches file names: without regard to case.
//
// Only the folder is held open, for listing, and with every kind of sharing: the
// files themselves are never opened, so nothing stops another program from
// writing, replacing or deleting them (or the folder).

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch() { Stop(); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches `folder` for the files named `names`; `message` is posted to `window`
    // (wParam and lParam 0) after each batch of changes that touches one of them, and
    // also when changes were too many to list. A watch already running is stopped
    // first. False (and no watch) when the folder cannot be opened.
    bool Start(const std::wstring& folder, const std::vector<std::wstring>& names, HWND window, UINT message);
    // Ends the watch and closes the folder; returns once the worker has ended.
    void Stop();

    bool IsWatching() const { return m_folder != INVALID_HANDLE_VALUE; }
    // True when the running watch is of exactly this folder and these names.
    bool Watches(const std::wstring& folder, const std::vector<std::wstring>& names) const;

private:
    void Run(HANDLE ready);

    HANDLE m_folder = INVALID_HANDLE_VALUE;
    HANDLE m_stop = nullptr;  // set by Stop(): the worker ends
    std::thread m_worker;
    std::wstring m_path;
    std::vector<std::wstring> m_names;
    HWND m_window = nullptr;
    UINT m_message = 0;
};

// True when `name` (length characters, no terminating zero needed) is one of
// `names`, regardless of case.
bool IsWatchedName(const wchar_t* name, size_t length, const std::vector<std::wstring>& names);
