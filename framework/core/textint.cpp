/*
 * Measures a terminated string, answering 0 for null, before textint::ToInt parses it.
 */
#include "framework/core/textint.h"

#include <cwchar>

int TextToInt(const wchar_t* text)
{
    return text ? TextToInt(text, std::wcslen(text)) : 0;
}

int TextToInt(const wchar_t* text, size_t length)
{
    return textint::ToInt(text, length);
}
