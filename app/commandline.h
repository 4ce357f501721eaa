#pragma once
// Reading the program's command line: Lumbrack.exe PATH.png opens that sheet.

#include "framework/core/cstring.h"

// The one argument after the program's name (quotes removed), or an empty text
// when the command line holds no argument or more than one.
CString StartupFileFromCommandLine(const wchar_t* commandLine);
