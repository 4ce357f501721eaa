/*
 * Builds link command lines as bounded text: an append is measured first, so it lands whole or
 * changes nothing, and a copy is an append to an emptied buffer.
 */
#include "controls/linkcommand.h"

#include <cwchar>

const wchar_t kLinkCommandSubPath[] = L"\\shell\\open\\command";

bool CopyBounded(wchar_t* buffer, int capacity, const wchar_t* text)
{
    if (capacity <= 0) return false;
    buffer[0] = L'\0';
    return AppendBounded(buffer, capacity, text);
}

bool AppendBounded(wchar_t* buffer, int capacity, const wchar_t* text)
{
    if (capacity <= 0) return false;
    size_t used = wcsnlen(buffer, size_t(capacity));
    if (used >= size_t(capacity)) return false;  // not terminated within its room: refuse to touch it
    size_t add = text ? wcslen(text) : 0;
    if (used + add + 1 > size_t(capacity)) return false;
    if (add) wmemcpy(buffer + used, text, add);
    buffer[used + add] = L'\0';
    return true;
}

bool BuildLinkCommandLine(const wchar_t* commandTemplate, const wchar_t* target, wchar_t* buffer,
                          int capacity)
{
    if (capacity <= 0) return false;
    buffer[0] = L'\0';
    CString line(commandTemplate);
    // The quoted form is sought first, since cutting at the bare %1 inside quotes would leave an
    // opening quote behind. With target T, the template b.exe "%1" -z gives b.exe, two spaces and
    // T; -z is dropped.
    int marker = line.Find(L"\"%1\"");
    if (marker < 0) marker = line.Find(L"%1");
    if (marker >= 0) line = line.Left(marker);
    line += L" ";
    line += target;
    if (!CopyBounded(buffer, capacity, line)) return false;
    return true;
}
