#include "framework/core/textint.h"

#include <climits>
#include <cwchar>

#include "framework/core/cstring.h"

int TextToInt(const wchar_t* text) { return text ? TextToInt(text, std::wcslen(text)) : 0; }

namespace {

template <typename Char>
int ToInt(const Char* text, size_t length)
{
    if (!text) return 0;
    const Char* end = text + length;
    while (text < end && CString::IsTrimSpace(wchar_t(*text))) ++text;
    bool negative = false;
    if (text < end && (*text == L'+' || *text == L'-')) {
        negative = *text == L'-';
        ++text;
    }
    // Accumulate the magnitude, stopping growth once it is past the int range.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (; text < end && *text >= L'0' && *text <= L'9'; ++text) {
        if (value <= limit) value = value * 10 + (*text - L'0');
    }
    if (value > limit) value = limit;
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

int TextToInt(const wchar_t* text, size_t length) { return ToInt(text, length); }
int TextToInt(const unsigned char* text, size_t length) { return ToInt(text, length); }
