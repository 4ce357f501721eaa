#pragma once
// The rows of the sprite list as the viewer window shows them, as UTF-8 text:
// one line per sprite, the seven column texts (model/viewtexts.h) tab-separated,
// each line ended by LF. The window leaves the positional reader's pseudo-record
// out; `all` keeps it.
//
// A name is the one cell that may hold a tab or a line break. So that every row
// stays one line of seven fields, a tab, line feed and carriage return in a name are
// written as \t, \n and \r, and a backslash as \\ (the window shows names as they
// are). Every other byte is written as it is.

#include <string>
#include <string_view>

#include "record/sprite.h"

// Appends the rows to `out`, reserving their room first: no allocation per row.
void AppendRows(std::string& out, const Descriptor& descriptor, bool all);
std::string ListRows(const Descriptor& descriptor, bool all);

// Appends `text` with tab, line feed, carriage return and backslash escaped.
void AppendEscapedCell(std::string& out, std::string_view text);
