#include "framework/core/cstring.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

namespace {
int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    const int length = GetLength();
    first = Clamp(first, 0, length);
    count = Clamp(count, 0, length - first);
    return CString(m_str.substr(size_t(first), size_t(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const
{
    count = Clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && IsTrimSpace(m_str[i])) ++i;
    m_str.erase(0, i);
    return *this;
}

int CString::Find(const wchar_t* text, int start) const
{
    if (!text || start < 0 || start > GetLength()) return -1;
    const size_t at = m_str.find(text, size_t(start));
    return at == std::wstring::npos ? -1 : int(at);
}

int CString::Find(wchar_t ch, int start) const
{
    if (start < 0 || start > GetLength()) return -1;
    const size_t at = m_str.find(ch, size_t(start));
    return at == std::wstring::npos ? -1 : int(at);
}

void CString::Format(const wchar_t* format, ...)
{
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list args;
        va_start(args, format);
        const int n = vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n >= 0 && size_t(n) < buffer.size()) {
            m_str.assign(buffer.data(), size_t(n));
            return;
        }
        if (buffer.size() >= (1u << 24)) {  // a format that can never fit
            m_str.clear();
            return;
        }
        buffer.resize(buffer.size() * 4);
    }
}

wchar_t* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength()) m_str.resize(size_t(minLength));
    return &m_str[0];
}

void CString::ReleaseBuffer(int length)
{
    if (length < 0) {
        const size_t end = m_str.find(L'\0');
        if (end != std::wstring::npos) m_str.resize(end);
    } else if (size_t(length) <= m_str.size()) {
        m_str.resize(size_t(length));
    }
}

BOOL AfxExtractSubString(CString& out, const wchar_t* full, int index, wchar_t separator)
{
    out.Empty();
    if (!full || index < 0) return FALSE;
    const wchar_t* p = full;
    for (; index > 0; --index) {
        p = wcschr(p, separator);
        if (!p) return FALSE;
        ++p;
    }
    const wchar_t* end = wcschr(p, separator);
    out = end ? CString(p, int(end - p)) : CString(p);
    return TRUE;
}
