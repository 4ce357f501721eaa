#pragma once
// HoldsPlistMark: whether content holds "<plist" or "<key>frames</key>" anywhere,
// the marks by which a file goes to the property-list readers first. Portable.
//
// One pass over the bytes, sixteen at a time where SSE2 is there: a '<' followed
// by 'p' or 'k' is rare in other XML (an atlas's elements are <SubTexture>,
// <sprite>) and only those places are compared in full.

#include <string_view>

bool HoldsPlistMark(std::string_view bytes);
