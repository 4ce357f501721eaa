#pragma once
// How the results of an unpacking are told to a person: the lines lumbrack-unpack
// prints for them, which the window's export shows too, so that the two never
// word a refusal or a failure differently. Portable.

#include <string>

#include "export/unpack.h"

// text as it may be shown on a terminal or in a message: control characters
// (which a hostile name may hold to move a terminal's cursor or change its
// colours) are written as \xNN.
std::string ShownText(const std::string& text);

// The line for one result, without the program's name in front and without a line
// end:
//   note "NAME" -> PATH: REASON       (written, with a note)
//   skipped "NAME" -> PATH: REASON
//   refused "NAME": REASON
//   failed "NAME" -> PATH: REASON     (failed, or cancelled before it was written)
// " -> PATH" only when the output path differs from the name. Empty for a file
// written without a note.
std::string ResultLine(const UnpackResult& result);
