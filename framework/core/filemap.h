#pragma once
// A read-only view of a whole open file, where the system makes one cheaper than
// reading the file into memory of its own. Portable interface.
//
// On Windows the view is a mapping of the file: its pages come from the system's
// file cache as they are touched, with no fresh memory to fill (a 92 MB descriptor
// read into fresh memory cost ten times as much under Wine). A mapped file cannot
// be cut shorter while the view lives. On Linux reading into large pages costs
// less than mapping (measured), so nothing is mapped there.

#include <cstddef>

// A view of the first `size` bytes of the file open as `fd` (a C library file
// descriptor), or null when there is none (the caller reads the file instead).
// `size` must be above zero. The view outlives the descriptor's closing.
const char* MapWholeFile(int fd, size_t size);

// Gives back a view MapWholeFile made.
void UnmapWholeFile(const char* view);
