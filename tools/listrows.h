#pragma once
// The rows of the sprite list as the viewer window shows them, as UTF-8 text:
// one line per record, tab-separated columns index, name, w, h, x, y and
// "是" / "否" (rotated), each ended by LF. The window leaves the last record out
// (the pseudo-record after the sprites); `all` keeps it.

#include <string>

#include "framework/core/clist.h"
#include "plist/pngcfg.h"

std::string ListRows(const CList<PNGCfg, PNGCfg>& list, bool all);
