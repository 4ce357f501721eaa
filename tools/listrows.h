#pragma once
// The rows of the sprite list as the viewer window shows them, as UTF-8 text:
// one line per sprite, the seven column texts (model/viewtexts.h) tab-separated,
// each line ended by LF. The window leaves the positional reader's pseudo-record
// out; `all` keeps it.

#include <string>

#include "plist/sprite.h"

std::string ListRows(const Descriptor& descriptor, bool all);
