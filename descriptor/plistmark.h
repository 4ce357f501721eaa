#pragma once
// HoldsPlistMark: whether content holds "<plist" or "<key>frames</key>" anywhere,
// the marks by which a file goes to the property-list readers first. Portable.
//
// One pass over the bytes: from each '<' (found by memchr, which skips the runs
// without one fastest) both marks are compared there.

#include <string_view>

bool HoldsPlistMark(std::string_view bytes);
