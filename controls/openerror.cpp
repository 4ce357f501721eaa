/*
 * Turns the error number of a failed open into message-box text: OpenErrorMessage puts a fixed
 * heading before the explanation that OpenErrorText picks by number. Line breaks inside the texts
 * are part of what the user sees.
 */
#include "controls/openerror.h"

CString OpenErrorText(int error)
{
    // ShellExecute reports success with a value above 32, so 32 is the highest failure that has a
    // text here.
    switch (error) {
        case 0:
            return L"The operating system is out\nof memory or resources.";
        case 2:
            return L"The specified file was not found.";
        case 3:
            return L"The specified path was not found.";
        case 5:
            return L"The operating system denied\naccess to the specified file.";
        case 8:
            return L"There was not enough memory to complete the operation.";
        case 11:
            return L"The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
        case 26:
            return L"A sharing violation occurred. ";
        case 27:
            return L"The filename association is\nincomplete or invalid.";
        case 28:
            return L"The DDE transaction could not\nbe completed because the request timed out.";
        case 29:
            return L"The DDE transaction failed.";
        case 30:
            return L"The DDE transaction could not\nbe completed because other DDE transactions\n"
                   L"were being processed.";
        case 31:
            return L"There is no application associated\nwith the given filename extension.";
        case 32:
            return L"The specified dynamic-link library was not found.";
        // A number without a case stays visible to the user: 6 gives "Unknown Error (6) occurred."
        default: {
            CString text;
            text.Format(L"Unknown Error (%d) occurred.", error);
            return text;
        }
    }
}

CString OpenErrorMessage(int error)
{
    return CString(L"Unable to open hyperlink:\n\n") + OpenErrorText(error);
}
