#pragma once
// Texts of the hyperlink label's "could not open" message box.

#include "framework/core/cstring.h"

// The explanation of an error result of the shell open or of WinExec.
CString OpenErrorText(int error);
// The whole message: "Unable to open hyperlink:\n\n" followed by OpenErrorText.
CString OpenErrorMessage(int error);
