#pragma once
// What the readers of the smaller JSON formats (Godot, Egret2D) share: the JSON
// library's event interface with numbers cut to int, the nesting bound, and the
// library's error message. Portable; include it only in a reader's .cpp (it brings in
// the library's header).
//
// A reader derives from SaxEvents and gives the events it cares for; the library's
// event parser walks the document without building a tree and without recursion of
// the reader's own. Derived classes hide the On... members they use.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "formats/jsonrecords.h"

namespace jsonsax {

using json = nlohmann::json;

constexpr size_t kMaxInput = size_t(1) << 30;  // 1 GiB
constexpr size_t kMaxDepth = 64;
constexpr size_t kMaxName = 4096;

template <class Derived>
class SaxEvents {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(number_integer_t v) { return Self().OnNumber(jsonrecords::Clamp(int64_t(v))); }
    bool number_unsigned(number_unsigned_t v) { return Self().OnNumber(jsonrecords::Clamp(uint64_t(v))); }
    bool number_float(number_float_t v, const string_t&) { return Self().OnNumber(jsonrecords::Clamp(double(v))); }
    bool binary(binary_t&) { return true; }
    bool string(string_t& v) { return Self().OnString(v); }
    bool key(string_t& v) { return Self().OnKey(v); }
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const json::exception& error)
    {
        m_error = error.what();
        // "[json.exception.parse_error.101] parse error at ...": the bracketed id
        // means nothing to a reader of the message.
        if (!m_error.empty() && m_error[0] == '[') {
            const size_t close = m_error.find("] ");
            if (close != std::string::npos) m_error.erase(0, close + 2);
        }
        return false;
    }

    // The library's message when the document is not JSON; the reader's own reason
    // when it stopped for a bound.
    const std::string& Error() const { return m_error; }
    bool Bounded() const { return m_bounded; }

protected:
    // Defaults for what a reader does not care for.
    bool OnNumber(int) { return true; }
    bool OnString(std::string_view) { return true; }
    bool OnKey(std::string_view) { return true; }
    bool OnOpen(bool) { return true; }
    bool OnClose() { return true; }

    size_t Depth() const { return m_depth; }

    bool Bound(std::string reason)
    {
        m_bounded = true;
        m_error = std::move(reason);
        return false;
    }

    bool NameFits(size_t size)
    {
        if (size <= kMaxName) return true;
        return Bound("a sprite name is " + std::to_string(size) + " bytes long; at most " +
                     std::to_string(kMaxName) + " are read");
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }

    bool Open(bool object)
    {
        if (m_depth >= kMaxDepth)
            return Bound("the document nests deeper than " + std::to_string(kMaxDepth) + " levels");
        ++m_depth;
        return Self().OnOpen(object);
    }
    bool Close()
    {
        --m_depth;
        return Self().OnClose();
    }

    size_t m_depth = 0;
    bool m_bounded = false;
    std::string m_error;
};

}  // namespace jsonsax
