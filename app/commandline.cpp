/*
 * Splits the command line by the shell's quoting rules; a failed split gives an empty text.
 */
#include "app/commandline.h"

#include <windows.h>
#include <shellapi.h>

CString StartupFileFromCommandLine(const wchar_t* commandLine)
{
    CString file;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(commandLine, &argc);
    if (argv) {
        if (argc == 2) file = argv[1];
        LocalFree(argv);
    }
    return file;
}
