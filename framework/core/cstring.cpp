/*
 * Builds and edits the text buffers behind CString on top of the smallblocks allocator.
 * Constructors and Append fill a buffer from Allocate, then SetLength stores the length and writes
 * the terminator. MakeOwn, Append and TrimLeft work in place only on a wide buffer with a single
 * owner; otherwise they copy into a new one and drop their share of the old. A null m_pData stands
 * for empty text, so lengths are read through GetLength, and Widen relies on its callers to have
 * tested the pointer.
 */
#include "framework/core/cstring.h"

#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

#include "framework/core/smallblocks.h"

namespace {
int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// Largest number of characters a buffer may hold: header, text and terminator
// must fit in an int-sized count of bytes on every platform.
constexpr int kMaxChars = (0x7FFFFFFF - 64) / int(sizeof(wchar_t)) - 1;

int CheckedLength(size_t length)
{
    // Compared as size_t before narrowing: a huge length cast to int first could turn negative and
    // pass for empty text.
    if (length > size_t(kMaxChars)) throw std::bad_alloc();
    return int(length);
}
}  // namespace

size_t CString::BufferBytes(int capacity, bool bytes)
{
    // The extra character is the terminator. With a 16-byte header and a 4-byte wchar_t, capacity
    // 10 takes 27 bytes as bytes and 60 as wide characters.
    return sizeof(Data) + (size_t(capacity) + 1) * (bytes ? 1 : sizeof(wchar_t));
}

CString::Data* CString::Allocate(int capacity, bool bytes)
{
    if (capacity < 0 || capacity > kMaxChars) throw std::bad_alloc();
    void* raw = smallblocks::Allocate(BufferBytes(capacity, bytes));
    Data* data = static_cast<Data*>(raw);
    data->refs = 1;
    data->length = 0;
    data->capacity = capacity;
    data->bytes = bytes;
    if (bytes)
        data->Bytes()[0] = 0;
    else
        data->Chars()[0] = L'\0';
    return data;
}

void CString::Free(Data* data)
{
    // The allocator must get the size it was asked for, so it is recomputed from the header:
    // capacity and bytes must stay as Allocate set them.
    smallblocks::Free(data, BufferBytes(data->capacity, data->bytes));
}

void CString::CopyWide(wchar_t* to, Data* from, int count)
{
    if (count <= 0) return;
    if (from->bytes) {
        const unsigned char* bytes = from->Bytes();
        // The source is unsigned, so byte 0xE9 becomes character 233 and never a negative value.
        for (int i = 0; i < count; ++i) to[i] = wchar_t(bytes[i]);
    } else {
        std::wmemcpy(to, from->Chars(), size_t(count));
    }
}

void CString::MakeOwn(int capacity, int keep)
{
    // The buffer is kept only if nobody shares it, it is wide and it is large enough. Its text is
    // then cut when longer than keep, never extended.
    if (m_pData && m_pData->refs == 1 && !m_pData->bytes && m_pData->capacity >= capacity) {
        if (keep < m_pData->length) SetLength(keep);
        return;
    }
    Data* own = Allocate(capacity);
    const int length = Clamp(keep, 0, GetLength());
    if (length > 0) CopyWide(own->Chars(), m_pData, length);
    // Released after the copy, because this may be the last owner and the text would go with it.
    Release(m_pData);
    m_pData = own;
    SetLength(length);
}

void CString::Widen() const
{
    const int length = m_pData->length;
    // Allocated before anything changes, so a bad_alloc leaves the string with its bytes intact.
    Data* wide = Allocate(length);
    CopyWide(wide->Chars(), m_pData, length);
    wide->length = length;
    wide->Chars()[length] = L'\0';
    Release(m_pData);
    m_pData = wide;
}

CString::CString(const wchar_t* text) : CString(text, text ? CheckedLength(std::wcslen(text)) : 0) {}

CString::CString(const wchar_t* text, int length)
{
    if (!text || length <= 0) return;
    m_pData = Allocate(length);
    std::wmemcpy(m_pData->Chars(), text, size_t(length));
    SetLength(length);
}

CString::CString(wchar_t ch, int repeat)
{
    if (repeat <= 0) return;
    m_pData = Allocate(repeat);
    std::wmemset(m_pData->Chars(), ch, size_t(repeat));
    SetLength(repeat);
}

CString::CString(const std::wstring& text) : CString(text.data(), CheckedLength(text.size())) {}

CString& CString::operator=(const CString& other)
{
    // Count the new owner first: assigning a string to itself keeps its buffer.
    if (other.m_pData) ++other.m_pData->refs;
    Release(m_pData);
    m_pData = other.m_pData;
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    // Without this test, moving a string onto itself would release its buffer and leave it empty.
    if (this != &other) {
        Release(m_pData);
        m_pData = other.m_pData;
        other.m_pData = nullptr;
    }
    return *this;
}

CString& CString::operator=(const wchar_t* text)
{
    // text may point into this string's own buffer: build the new text first.
    CString copy(text);
    return *this = std::move(copy);
}

void CString::Empty()
{
    if (m_pData && m_pData->refs == 1) {
        SetLength(0);  // keeps its own buffer for the next text
    } else {
        Release(m_pData);
        m_pData = nullptr;
    }
}

CString& CString::operator+=(const wchar_t* text)
{
    if (text) Append(text, CheckedLength(std::wcslen(text)));
    return *this;
}

void CString::Append(const wchar_t* text, int count)
{
    if (count <= 0) return;
    const int length = GetLength();
    // Written as a subtraction because length + count could overflow an int before being compared.
    if (count > kMaxChars - length) throw std::bad_alloc();
    const int needed = length + count;
    if (m_pData && m_pData->refs == 1 && !m_pData->bytes && m_pData->capacity >= needed) {
        // Own room: text may lie in this buffer, but never in the part written to.
        std::wmemmove(m_pData->Chars() + length, text, size_t(count));
        SetLength(needed);
        return;
    }
    // A new buffer, growing geometrically so that appending one character at a
    // time stays linear. The old buffer (which text may point into) is released
    // only after the copy.
    const int grown = length > kMaxChars / 2 ? kMaxChars : length * 2;
    // Appending one character to a full buffer of 10 needs 11 but allocates 20, so the next nine
    // fit without another copy.
    Data* own = Allocate(needed > grown ? needed : grown);
    if (length > 0) CopyWide(own->Chars(), m_pData, length);
    std::wmemcpy(own->Chars() + length, text, size_t(count));
    Data* old = m_pData;
    m_pData = own;
    SetLength(needed);
    Release(old);
}

void CString::AssignBytes(const unsigned char* bytes, int count)
{
    if (count <= 0) {
        Empty();
        return;
    }
    // A wide buffer is replaced even when roomy enough, since a buffer's form is fixed at
    // allocation. The old one is released before the copy below, so the bytes must come from
    // elsewhere.
    if (!m_pData || m_pData->refs != 1 || !m_pData->bytes || m_pData->capacity < count) {
        Data* own = Allocate(count, true);
        Release(m_pData);
        m_pData = own;
    }
    std::memcpy(m_pData->Bytes(), bytes, size_t(count));
    SetLength(count);
}

CString CString::Mid(int first) const
{
    // The full length is more than can remain after first; the other overload clamps it.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    const int length = GetLength();
    first = Clamp(first, 0, length);
    // first is already within 0..length, so the upper bound is not negative. For 5 characters,
    // Mid(3, 10) gives first 3 and count 2.
    count = Clamp(count, 0, length - first);
    // Empty text also returns here, with 0 equal to 0, so m_pData is not null below.
    if (first == 0 && count == length) return *this;  // the whole text: shared
    if (m_pData->bytes) {                             // a piece of bytes stays bytes
        CString piece;
        piece.AssignBytes(m_pData->Bytes() + first, count);
        return piece;
    }
    return CString(GetString() + first, count);
}

CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    // Clamped before the start is computed: Right(5) of a 3-character text starts at 0, not at -2.
    count = Clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

CString& CString::TrimLeft()
{
    if (m_pData && m_pData->bytes) Widen();
    const int length = GetLength();
    int i = 0;
    while (i < length && IsTrimSpace(m_pData->Chars()[i])) ++i;
    // Also the way out for a string without a buffer, so m_pData can be used below.
    if (i == 0) return *this;
    // A sole owner slides the text down over the white space, which overlaps and so needs
    // wmemmove. A shared buffer is left untouched for its other owners.
    if (m_pData->refs == 1) {
        std::wmemmove(m_pData->Chars(), m_pData->Chars() + i, size_t(length - i));
        SetLength(length - i);
    } else {
        *this = CString(m_pData->Chars() + i, length - i);
    }
    return *this;
}

int CString::Find(const wchar_t* text, int start) const
{
    // A start equal to the length is allowed: an empty text is found there, anything else is not.
    if (!text || start < 0 || start > GetLength()) return -1;
    const size_t at = view().find(text, size_t(start));
    return at == std::wstring_view::npos ? -1 : int(at);
}

int CString::Find(wchar_t ch, int start) const
{
    if (start < 0 || start > GetLength()) return -1;
    const size_t at = view().find(ch, size_t(start));
    return at == std::wstring_view::npos ? -1 : int(at);
}

void CString::Format(const wchar_t* format, ...)
{
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list args;
        // Restarted on each pass, because vswprintf uses up the argument list.
        va_start(args, format);
        // A buffer that is too small gives a negative result, not the length needed, so the loop
        // can only try a larger one.
        const int n = vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n >= 0 && size_t(n) < buffer.size()) {
            // The arguments may be this string's own text: it is replaced only now.
            *this = CString(buffer.data(), n);
            return;
        }
        // Growing fourfold from 256 reaches this limit on the ninth attempt; the string is then
        // left empty.
        if (buffer.size() >= (1u << 24)) {  // a format that can never fit
            Release(m_pData);
            m_pData = nullptr;
            return;
        }
        buffer.resize(buffer.size() * 4);
    }
}

wchar_t* CString::GetBuffer(int minLength)
{
    const int length = GetLength();
    if (minLength < length) minLength = length;
    // Allocates even for empty text and minLength 0, so the returned pointer is not null.
    MakeOwn(minLength, length);
    if (minLength > length) {
        // The zeros let ReleaseBuffer(-1) find where the caller's text stops.
        std::wmemset(m_pData->Chars() + length, L'\0', size_t(minLength - length));
        SetLength(minLength);
    }
    return m_pData->Chars();
}

void CString::ReleaseBuffer(int length)
{
    const int current = GetLength();
    if (current == 0) return;
    if (m_pData->bytes) Widen();
    if (length < 0) {
        const wchar_t* chars = m_pData->Chars();
        const void* end = std::wmemchr(chars, L'\0', size_t(current));
        // No zero within the length: the text fills it all and nothing is cut.
        if (!end) return;
        length = int(static_cast<const wchar_t*>(end) - chars);
    } else if (length > current) {
        return;
    }
    // Goes through MakeOwn because the string may have been copied since GetBuffer; the copy must
    // not be cut too.
    MakeOwn(length, length);
}

BOOL AfxExtractSubString(CString& out, const wchar_t* full, int index, wchar_t separator)
{
    out.Empty();
    if (!full || index < 0) return FALSE;
    const wchar_t* p = full;
    // Each pass steps over one separator. For "a,b,c" and index 1, p ends at "b,c" and the field
    // stops at the next comma, giving "b".
    for (; index > 0; --index) {
        p = wcschr(p, separator);
        if (!p) return FALSE;
        ++p;
    }
    const wchar_t* end = wcschr(p, separator);
    out = end ? CString(p, int(end - p)) : CString(p);
    // An empty field counts as found: index 1 of "a,,c" gives TRUE with empty text.
    return TRUE;
}
