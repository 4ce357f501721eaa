/*
 * Checks which file StartupFileFromCommandLine takes from a full command line, program name
 * included: quotes are removed and trailing blanks ignored, while a missing argument, an empty
 * quoted one or two arguments all give an empty text.
 */
#include "app/commandline.h"

#include <gtest/gtest.h>

#include <string>

TEST(CommandLine, OneArgumentIsTheSheet)
{
    struct Case {
        const wchar_t* line;
        const wchar_t* file;
    } const cases[] = {
        {L"Lumbrack.exe", L""},
        {L"\"C:\\Program Files\\Lumbrack\\Lumbrack.exe\"", L""},
        {L"Lumbrack.exe C:\\sheets\\a.png", L"C:\\sheets\\a.png"},
        {L"\"C:\\Program Files\\Lumbrack.exe\" \"Z:\\work\\my sheets\\\u7cbe\u7075.png\"",
         L"Z:\\work\\my sheets\\\u7cbe\u7075.png"},
        {L"Lumbrack.exe a.png   ", L"a.png"},
        {L"Lumbrack.exe a.png b.png", L""},  // more than one argument: nothing opened
        {L"Lumbrack.exe \"\"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line);
        EXPECT_EQ(StartupFileFromCommandLine(c.line).str(), c.file);
    }
}
