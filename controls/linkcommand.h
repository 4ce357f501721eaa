#pragma once
// The text work of opening a link through the registry's web-page handler:
// bounded copies into fixed buffers, the key name and the command line.

#include "framework/core/cstring.h"

// Buffer sizes in characters, terminator included.
constexpr int kLinkValueChars = 260;    // a registry value; the Windows directory
constexpr int kLinkCommandChars = 520;  // key names and the command line

// Copies `text` into `buffer` (room for `capacity` characters with the terminator).
// When it does not fit, the buffer is left empty and false is returned.
// The buffer always ends terminated (for capacity > 0).
bool CopyBounded(wchar_t* buffer, int capacity, const wchar_t* text);

// Appends `text` to the terminated text in `buffer`; false, and the buffer
// unchanged, when the result would not fit.
bool AppendBounded(wchar_t* buffer, int capacity, const wchar_t* text);

// The key that holds a class's open command line: className + "\shell\open\command".
extern const wchar_t kLinkCommandSubPath[];

// The command line for `target` from the registry's template: the template is cut
// where its first "\"%1\"" begins, or else its first "%1"; without either it is used
// whole. Then " " and the target (unquoted) follow. Written into `buffer`; false
// (buffer empty) when it does not fit in `capacity` characters with the terminator.
bool BuildLinkCommandLine(const wchar_t* commandTemplate, const wchar_t* target, wchar_t* buffer,
                          int capacity);
