#pragma once
// SpriteName: the text of a sprite's name (UTF-8 as the readers give it). Portable.
//
// A descriptor holds tens of thousands of names, nearly all of them short: a name
// of up to kInline bytes is kept inside the object, so reading a descriptor makes
// no allocation per name (with a std::string, allocating and freeing the names took
// more time than reading the file). A longer name is kept on the heap.
//
// It reads like a std::string where sprites are used: it compares with text, gives
// a std::string_view or a std::string of itself, and data() is followed by a NUL.

#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

class SpriteName {
public:
    static constexpr size_t kInline = 46;  // bytes kept without allocating

    SpriteName() noexcept { Empty(); }
    SpriteName(std::string_view text) { Construct(text.data(), text.size()); }
    SpriteName(const std::string& text) { Construct(text.data(), text.size()); }
    SpriteName(const char* text) { Construct(text, std::strlen(text)); }
    SpriteName(const SpriteName& other) { Construct(other.data(), other.size()); }
    SpriteName(SpriteName&& other) noexcept
    {
        std::memcpy(static_cast<void*>(this), &other, sizeof(SpriteName));
        other.Empty();
    }
    ~SpriteName() { Release(); }

    SpriteName& operator=(const SpriteName& other)
    {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }
    SpriteName& operator=(SpriteName&& other) noexcept
    {
        if (this != &other) {
            Release();
            std::memcpy(static_cast<void*>(this), &other, sizeof(SpriteName));
            other.Empty();
        }
        return *this;
    }
    SpriteName& operator=(std::string_view text)
    {
        assign(text.data(), text.size());
        return *this;
    }
    SpriteName& operator=(const std::string& text) { return *this = std::string_view(text); }
    SpriteName& operator=(const char* text) { return *this = std::string_view(text); }

    // Replaces the name with `size` bytes from `text` (which may lie in this name).
    void assign(const char* text, size_t size)
    {
        if (size <= kInline) {
            if (!OnHeap()) {
                std::memmove(m_inline, text, size);
                m_inline[size] = '\0';
                m_size = static_cast<unsigned char>(size);
                return;
            }
            char* heap = m_heap.bytes;  // text may lie in it: copy before freeing
            std::memmove(m_inline, text, size);
            m_inline[size] = '\0';
            m_size = static_cast<unsigned char>(size);
            delete[] heap;
            return;
        }
        char* bytes = new char[size + 1];
        std::memcpy(bytes, text, size);
        bytes[size] = '\0';
        Release();
        m_heap.bytes = bytes;
        m_heap.size = size;
        m_size = kOnHeap;
    }
    void assign(std::string_view text) { assign(text.data(), text.size()); }
    void clear() noexcept
    {
        Release();
        Empty();
    }

    SpriteName& operator+=(std::string_view more)
    {
        std::string joined(std::string_view(*this));
        joined += more;
        assign(joined.data(), joined.size());
        return *this;
    }
    SpriteName& operator+=(char c) { return *this += std::string_view(&c, 1); }

    const char* data() const noexcept { return OnHeap() ? m_heap.bytes : m_inline; }
    const char* c_str() const noexcept { return data(); }
    size_t size() const noexcept { return OnHeap() ? m_heap.size : m_size; }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    char operator[](size_t i) const { return data()[i]; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }

    operator std::string_view() const noexcept { return std::string_view(data(), size()); }
    operator std::string() const { return std::string(data(), size()); }
    std::string str() const { return std::string(data(), size()); }

    friend bool operator==(const SpriteName& a, const SpriteName& b) { return a.View() == b.View(); }
    friend bool operator==(const SpriteName& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(std::string_view a, const SpriteName& b) { return a == b.View(); }
    friend bool operator==(const SpriteName& a, const std::string& b) { return a.View() == b; }
    friend bool operator==(const std::string& a, const SpriteName& b) { return a == b.View(); }
    friend bool operator==(const SpriteName& a, const char* b) { return a.View() == b; }
    friend bool operator==(const char* a, const SpriteName& b) { return a == b.View(); }
    template <class T>
    friend bool operator!=(const SpriteName& a, const T& b)
    {
        return !(a == b);
    }
    friend bool operator!=(std::string_view a, const SpriteName& b) { return !(a == b); }
    friend bool operator!=(const std::string& a, const SpriteName& b) { return !(a == b); }
    friend bool operator!=(const char* a, const SpriteName& b) { return !(a == b); }
    friend bool operator<(const SpriteName& a, const SpriteName& b) { return a.View() < b.View(); }

    friend std::string operator+(const std::string& a, const SpriteName& b) { return a + b.str(); }
    friend std::string operator+(const char* a, const SpriteName& b) { return a + b.str(); }
    friend std::string operator+(const SpriteName& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const SpriteName& a, const char* b) { return a.str() + b; }

private:
    static constexpr unsigned char kOnHeap = 0xFF;

    std::string_view View() const noexcept { return std::string_view(data(), size()); }
    bool OnHeap() const noexcept { return m_size == kOnHeap; }
    void Empty() noexcept
    {
        m_inline[0] = '\0';
        m_size = 0;
    }
    void Release() noexcept
    {
        if (OnHeap()) delete[] m_heap.bytes;
    }
    void Construct(const char* text, size_t size)
    {
        Empty();
        assign(text, size);
    }

    struct Heap {
        char* bytes;
        size_t size;
    };
    union {
        char m_inline[kInline + 1];  // the name and its NUL, when it fits
        Heap m_heap;
    };
    unsigned char m_size;  // bytes in m_inline, or kOnHeap
};

template <class Char, class Traits>
std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& out, const SpriteName& name)
{
    return out << std::string_view(name);
}
