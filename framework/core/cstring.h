#pragma once
// CString: a wide-character string with value semantics, reference-counted.
//
// The string is one pointer to a shared buffer: a header {reference count, length,
// capacity, form} followed by the characters and a terminating zero; an empty string
// holds no buffer. Copying a string copies the pointer and counts one more owner;
// every method that changes the text first takes a buffer of its own when the
// buffer is shared (copy on write), so a copy never shares changes with its source.
//
// Text made from bytes (AssignBytes: a line of a file, one character per byte)
// keeps those bytes, one byte a character, until its wide characters are needed:
// GetString, view and every change turn it into wide characters first, once.
// Length, emptiness and single characters are answered from the bytes. A file's
// lines thus take a byte a character in memory, not the size of a wchar_t.
//
// The count is a plain int, not atomic, and buffers come from the unlocked
// SmallBlocks allocator: the program runs on one thread, and strings are never
// handed between threads.
//
// Lengths and indices are int; an out-of-range Mid/Left/Right clamps instead of failing.

#include <string>
#include <string_view>
#include <utility>

#include "framework/core/types.h"

class CString {
public:
    CString() = default;
    CString(const wchar_t* text);
    CString(const wchar_t* text, int length);
    CString(wchar_t ch, int repeat = 1);
    explicit CString(const std::wstring& text);
    CString(const CString& other) : m_pData(other.m_pData)
    {
        if (m_pData) ++m_pData->refs;
    }
    CString(CString&& other) noexcept : m_pData(other.m_pData) { other.m_pData = nullptr; }
    ~CString() { Release(m_pData); }

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const wchar_t* text);

    int GetLength() const { return m_pData ? m_pData->length : 0; }
    bool IsEmpty() const { return GetLength() == 0; }
    void Empty();
    const wchar_t* GetString() const
    {
        if (!m_pData) return L"";
        if (m_pData->bytes) Widen();
        return m_pData->Chars();
    }
    operator const wchar_t*() const { return GetString(); }
    wchar_t GetAt(int index) const
    {
        return m_pData && m_pData->bytes ? wchar_t(m_pData->Bytes()[index]) : GetString()[index];
    }
    wchar_t operator[](int index) const { return GetAt(index); }
    std::wstring str() const { return std::wstring(view()); }
    std::wstring_view view() const { return std::wstring_view(GetString(), size_t(GetLength())); }

    CString& operator+=(const CString& other)
    {
        Append(other.GetString(), other.GetLength());
        return *this;
    }
    CString& operator+=(const wchar_t* text);
    CString& operator+=(wchar_t ch)
    {
        Append(&ch, 1);
        return *this;
    }
    void AppendChar(wchar_t ch) { Append(&ch, 1); }
    // Replaces the text with one character per byte (codes 0..255), held as those
    // bytes; reuses the string's buffer when it is its own byte buffer and large enough.
    void AssignBytes(const unsigned char* bytes, int count);

    // Exact comparison, character by character, with case.
    int Compare(const wchar_t* text) const { return view().compare(text ? text : L""); }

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
    // characters plus a terminator (the buffer is then this string's own; a length
    // below n grows to n with zero characters); ReleaseBuffer cuts at `length`, or
    // at the first zero when -1.
    wchar_t* GetBuffer(int minLength);
    void ReleaseBuffer(int length = -1);

private:
    struct Data {
        int refs;
        int length;
        int capacity;  // characters, without the terminator
        bool bytes;    // the characters are held one byte each (codes 0..255)
        wchar_t* Chars() { return reinterpret_cast<wchar_t*>(this + 1); }
        unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this + 1); }
    };
    static_assert(sizeof(Data) % alignof(wchar_t) == 0, "characters follow the header");

    // A new, unshared buffer with room for `capacity` characters, wide or as
    // bytes; length 0.
    static Data* Allocate(int capacity, bool bytes = false);
    static void Release(Data* data)
    {
        if (data && --data->refs == 0) Free(data);
    }
    static void Free(Data* data);
    // Size in bytes of a buffer with room for `capacity` characters of either form.
    static size_t BufferBytes(int capacity, bool bytes);
    // Gives the string an unshared buffer of wide characters with room for at least
    // `capacity` characters, keeping its text (cut to `keep` characters).
    void MakeOwn(int capacity, int keep);
    // Turns text held as bytes into wide characters (the string's other owners keep
    // the bytes). Changes only the form, never the text: hence const.
    void Widen() const;
    // Writes the first `count` characters of `from`, in either form, as wide characters.
    static void CopyWide(wchar_t* to, Data* from, int count);
    void Append(const wchar_t* text, int count);
    void SetLength(int length)
    {
        m_pData->length = length;
        if (m_pData->bytes)
            m_pData->Bytes()[length] = 0;
        else
            m_pData->Chars()[length] = L'\0';
    }

    mutable Data* m_pData = nullptr;
};

inline CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
inline CString operator+(const CString& a, const wchar_t* b)
{
    CString r(a);
    r += b;
    return r;
}
inline CString operator+(const wchar_t* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
inline bool operator==(const CString& a, const CString& b)
{
    return a.view() == b.view();
}
inline bool operator==(const CString& a, const wchar_t* b)
{
    return a.Compare(b) == 0;
}
inline bool operator==(const wchar_t* a, const CString& b)
{
    return b.Compare(a) == 0;
}
inline bool operator!=(const CString& a, const CString& b)
{
    return !(a == b);
}
inline bool operator!=(const CString& a, const wchar_t* b)
{
    return !(a == b);
}

// Field `index` (0-based) of `full`, split at `separator`: the text after the
// index-th separator up to the next one or the end. Returns FALSE and leaves
// `out` empty when `full` has fewer than `index` separators.
BOOL AfxExtractSubString(CString& out, const wchar_t* full, int index, wchar_t separator = L',');
