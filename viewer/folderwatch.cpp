#include "viewer/folderwatch.h"

#include <cstddef>

#include "framework/core/winpath.h"

namespace {

// How long Start() waits for the worker to be listening.
const DWORD kStartWaitMs = 5000;

// Creation, removal and renames of files, writes, and size changes.
const DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

// True when a record of the filled notification buffer names a watched file. The
// records are read within the `size` bytes the system reported.
bool TouchesWatchedName(const BYTE* buffer, DWORD size, const std::vector<std::wstring>& names)
{
    DWORD offset = 0;
    for (;;) {
        if (offset + sizeof(FILE_NOTIFY_INFORMATION) > size) return false;
        const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + offset);
        const size_t nameOffset = offsetof(FILE_NOTIFY_INFORMATION, FileName);
        if (offset + nameOffset + info->FileNameLength > size) return false;
        if (IsWatchedName(info->FileName, info->FileNameLength / sizeof(wchar_t), names)) return true;
        if (info->NextEntryOffset == 0) return false;
        offset += info->NextEntryOffset;
    }
}

}  // namespace

static bool SameName(const wchar_t* name, size_t length, const std::wstring& other)
{
    return CompareStringOrdinal(name, int(length), other.c_str(), int(other.size()), TRUE) == CSTR_EQUAL;
}

bool IsWatchedName(const wchar_t* name, size_t length, const std::vector<std::wstring>& names)
{
    for (const std::wstring& watched : names)
        if (SameName(name, length, watched)) return true;
    return false;
}

bool FolderWatch::Start(const std::wstring& folder, const std::vector<std::wstring>& names, HWND window,
                        UINT message)
{
    Stop();
    wchar_t current[MAX_PATH * 4] = L"";
    const DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, current);
    const CString full =
        ExtendedLengthPath(CString(folder.c_str()), length > 0 && length < MAX_PATH * 4 ? current : L"");
    if (full.IsEmpty()) return false;
    // The folder is opened only to list its changes, and shared for everything:
    // other programs may still write, rename or delete whatever is in it.
    HANDLE handle =
        CreateFileW(full, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!stop || !ready) {
        if (stop) CloseHandle(stop);
        if (ready) CloseHandle(ready);
        CloseHandle(handle);
        return false;
    }
    m_folder = handle;
    m_stop = stop;
    m_path = folder;
    m_names = names;
    m_window = window;
    m_message = message;
    try {
        m_worker = std::thread(&FolderWatch::Run, this, ready);
    } catch (...) {
        CloseHandle(ready);
        Stop();
        return false;
    }
    // The worker has asked for the first changes before this returns, so that a
    // change made right after (while the sheet is being read) is not missed.
    WaitForSingleObject(ready, kStartWaitMs);
    CloseHandle(ready);
    return true;
}

void FolderWatch::Stop()
{
    if (m_stop) SetEvent(m_stop);
    if (m_worker.joinable()) m_worker.join();
    if (m_folder != INVALID_HANDLE_VALUE) CloseHandle(m_folder);
    if (m_stop) CloseHandle(m_stop);
    m_folder = INVALID_HANDLE_VALUE;
    m_stop = nullptr;
    m_path.clear();
    m_names.clear();
}

bool FolderWatch::Watches(const std::wstring& folder, const std::vector<std::wstring>& names) const
{
    if (!IsWatching() || names.size() != m_names.size()) return false;
    if (!SameName(folder.c_str(), folder.size(), m_path)) return false;
    for (size_t i = 0; i < names.size(); ++i)
        if (!SameName(names[i].c_str(), names[i].size(), m_names[i])) return false;
    return true;
}

void FolderWatch::Run(HANDLE ready)
{
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!done) {
        SetEvent(ready);
        return;
    }
    // DWORD-aligned, as the system requires of the notification buffer.
    alignas(DWORD) BYTE buffer[32 * 1024];
    for (;;) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = done;
        ResetEvent(done);
        const BOOL asked = ReadDirectoryChangesW(m_folder, buffer, sizeof buffer, FALSE, kChanges, nullptr,
                                                 &overlapped, nullptr);
        if (ready) SetEvent(ready);
        ready = nullptr;    // Start() closes it once set
        if (!asked) break;  // the folder is gone or cannot be watched: the watch ends quietly
        HANDLE waits[2] = {m_stop, done};
        const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        DWORD size = 0;
        if (woke != WAIT_OBJECT_0 + 1) {
            // Stopping (or the wait failed): the pending read is cancelled and waited
            // for, since it writes into this thread's buffer.
            CancelIoEx(m_folder, &overlapped);
            GetOverlappedResult(m_folder, &overlapped, &size, TRUE);
            break;
        }
        if (!GetOverlappedResult(m_folder, &overlapped, &size, FALSE)) {
            if (GetLastError() != ERROR_NOTIFY_ENUM_DIR) break;
            size = 0;
        }
        // No records (size 0): the changes were too many for the buffer and are
        // lost; a watched file may be among them.
        if (size == 0 || TouchesWatchedName(buffer, size, m_names)) PostMessageW(m_window, m_message, 0, 0);
    }
    CloseHandle(done);
}
