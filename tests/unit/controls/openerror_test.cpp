/*
 * Checks the texts shown when a hyperlink can't be opened, comparing whole wide strings, line
 * breaks included. Numbers from a fixed table must give their own wording, and the others tested a
 * general text with the number in it. OpenErrorText gives the bare text and OpenErrorMessage the
 * same text after a heading and a blank line. The tests share just the constant table, so their
 * order doesn't matter.
 */
#include "controls/openerror.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Listed {
    int error;
    const wchar_t* text;
};

// Every result the shell open or WinExec can report with a text of its own.
const Listed kListed[] = {
    {0, L"The operating system is out\nof memory or resources."},
    {2, L"The specified file was not found."},
    {3, L"The specified path was not found."},
    {5, L"The operating system denied\naccess to the specified file."},
    {8, L"There was not enough memory to complete the operation."},
    {11, L"The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, L"A sharing violation occurred. "},
    {27, L"The filename association is\nincomplete or invalid."},
    {28, L"The DDE transaction could not\nbe completed because the request timed out."},
    {29, L"The DDE transaction failed."},
    {30,
     L"The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
    {31, L"There is no application associated\nwith the given filename extension."},
    {32, L"The specified dynamic-link library was not found."},
};

TEST(OpenErrorText, ListedNumbersHaveTheirOwnText)
{
    for (const Listed& c : kListed) {
        EXPECT_EQ(std::wstring(c.text), OpenErrorText(c.error).str()) << "error " << c.error;
        EXPECT_EQ(L"Unable to open hyperlink:\n\n" + std::wstring(c.text), OpenErrorMessage(c.error).str())
            << "error " << c.error;
    }
}

// The space belongs to the text, so trimming the table or the result would change what is shown.
TEST(OpenErrorText, SharingViolationKeepsItsTrailingSpace)
{
    std::wstring text = OpenErrorMessage(26).str();
    EXPECT_EQ(L"Unable to open hyperlink:\n\nA sharing violation occurred. ", text);
    EXPECT_EQ(L' ', text.back());
}

TEST(OpenErrorText, UnlistedNumbersAreUnknownWithTheSignedNumber)
{
    struct Case {
        int error;
        const wchar_t* text;
    };
    // Mostly the gaps and neighbours of the listed numbers, plus both ends of int. The lowest is
    // written as -2147483647 - 1 because 2147483648 doesn't fit in int before the minus applies;
    // its sign must survive into the text.
    const Case cases[] = {
        {1, L"Unknown Error (1) occurred."},
        {4, L"Unknown Error (4) occurred."},
        {6, L"Unknown Error (6) occurred."},
        {7, L"Unknown Error (7) occurred."},
        {9, L"Unknown Error (9) occurred."},
        {10, L"Unknown Error (10) occurred."},
        {12, L"Unknown Error (12) occurred."},
        {25, L"Unknown Error (25) occurred."},
        {33, L"Unknown Error (33) occurred."},
        {42, L"Unknown Error (42) occurred."},
        {-1, L"Unknown Error (-1) occurred."},
        {-2147483647 - 1, L"Unknown Error (-2147483648) occurred."},
        {2147483647, L"Unknown Error (2147483647) occurred."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::wstring(c.text), OpenErrorText(c.error).str()) << "error " << c.error;
        EXPECT_EQ(L"Unable to open hyperlink:\n\n" + std::wstring(c.text), OpenErrorMessage(c.error).str());
    }
    // Every number from 13 to 25 is unlisted too.
    for (int error = 13; error <= 25; ++error)
        EXPECT_EQ(L"Unknown Error (" + std::to_wstring(error) + L") occurred.", OpenErrorText(error).str());
}

}  // namespace
