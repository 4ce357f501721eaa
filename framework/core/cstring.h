#pragma once
// CString: a wide-character string with value semantics.
//
// Copies are cheap to reason about: a copy never shares changes with its source.
// Lengths and indices are int; an out-of-range Mid/Left/Right clamps instead of failing.

#include <string>
#include "framework/core/types.h"

class CString {
public:
    CString() = default;
    CString(const wchar_t* text) : m_str(text ? text : L"") {}
    CString(const wchar_t* text, int length) : m_str(text, length > 0 ? size_t(length) : 0) {}
    CString(wchar_t ch, int repeat = 1) : m_str(repeat > 0 ? size_t(repeat) : 0, ch) {}
    explicit CString(std::wstring text) : m_str(std::move(text)) {}

    int GetLength() const { return int(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    const wchar_t* GetString() const { return m_str.c_str(); }
    operator const wchar_t*() const { return m_str.c_str(); }
    wchar_t GetAt(int index) const { return m_str[size_t(index)]; }
    wchar_t operator[](int index) const { return m_str[size_t(index)]; }
    const std::wstring& str() const { return m_str; }

    CString& operator=(const wchar_t* text) { m_str = text ? text : L""; return *this; }
    CString& operator+=(const CString& other) { m_str += other.m_str; return *this; }
    CString& operator+=(const wchar_t* text) { if (text) m_str += text; return *this; }
    CString& operator+=(wchar_t ch) { m_str += ch; return *this; }
    void AppendChar(wchar_t ch) { m_str += ch; }
    // Replaces the text with one character per byte (codes 0..255), reusing the
    // string's storage.
    void AssignBytes(const unsigned char* bytes, int count)
    {
        m_str.resize(count > 0 ? size_t(count) : 0);
        for (size_t i = 0; i < m_str.size(); ++i) m_str[i] = wchar_t(bytes[i]);
    }

    // Exact comparison, character by character, with case.
    int Compare(const wchar_t* text) const { return m_str.compare(text ? text : L""); }

    // Characters from `first` on (count of them, or to the end); clamped to the text.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;

    // Removes leading white space: tab, line feed, vertical tab, form feed,
    // carriage return, space and no-break space. Trailing characters stay.
    CString& TrimLeft();
    static bool IsTrimSpace(wchar_t ch) { return (ch >= 9 && ch <= 13) || ch == 32 || ch == 160; }

    // Index of the first occurrence of `text` at or after `start`, or -1.
    int Find(const wchar_t* text, int start = 0) const;
    int Find(wchar_t ch, int start = 0) const;

    // printf-style formatting (%d, %f, %u, %x, %ls; %s takes a wide string too).
    void Format(const wchar_t* format, ...);

    // Direct access for APIs that fill a buffer: GetBuffer(n) gives room for n
    // characters plus a terminator; ReleaseBuffer cuts at `length`, or at the
    // first zero when -1.
    wchar_t* GetBuffer(int minLength);
    void ReleaseBuffer(int length = -1);

private:
    std::wstring m_str;
};

inline CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
inline CString operator+(const CString& a, const wchar_t* b) { CString r(a); r += b; return r; }
inline CString operator+(const wchar_t* a, const CString& b) { CString r(a); r += b; return r; }
inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
inline bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }

// Field `index` (0-based) of `full`, split at `separator`: the text after the
// index-th separator up to the next one or the end. Returns FALSE and leaves
// `out` empty when `full` has fewer than `index` separators.
BOOL AfxExtractSubString(CString& out, const wchar_t* full, int index, wchar_t separator = L',');
