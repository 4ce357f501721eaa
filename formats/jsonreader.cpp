#include "formats/jsonreader.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/jsonrecords.h"
#include "formats/jsonscan.h"

namespace {

using json = nlohmann::json;

constexpr size_t kMaxInput = size_t(1) << 30;  // 1 GiB

// nlohmann's id for a number that does not fit a double ("number overflow").
constexpr int kNumberOverflow = 406;

// The library's event interface, handed on to the records.
class LibraryEvents {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    explicit LibraryEvents(JsonRecords& records) : m_records(records) {}

    bool null() { return m_records.Null(); }
    bool boolean(bool value) { return m_records.Boolean(value); }
    bool number_integer(number_integer_t value)
    {
        return m_records.Number(jsonrecords::Clamp(int64_t(value)));
    }
    bool number_unsigned(number_unsigned_t value)
    {
        return m_records.Number(jsonrecords::Clamp(uint64_t(value)));
    }
    bool number_float(number_float_t value, const string_t&)
    {
        return m_records.Number(jsonrecords::Clamp(double(value)));
    }
    bool binary(binary_t&) { return true; }
    bool string(string_t& value) { return m_records.String(value); }
    bool key(string_t& value) { return m_records.MemberKey(value); }
    bool start_object(std::size_t) { return m_records.StartObject(); }
    bool start_array(std::size_t) { return m_records.StartArray(); }
    bool end_object() { return m_records.End(); }
    bool end_array() { return m_records.End(); }

    bool parse_error(std::size_t, const std::string&, const json::exception& error)
    {
        m_errorId = error.id;
        m_error = error.what();
        // "[json.exception.parse_error.101] parse error at ...": the bracketed id
        // means nothing to a reader of the message.
        if (!m_error.empty() && m_error[0] == '[') {
            const size_t close = m_error.find("] ");
            if (close != std::string::npos) m_error.erase(0, close + 2);
        }
        return false;
    }

    bool Overflowed() const { return m_errorId == kNumberOverflow; }
    const std::string& Error() const { return m_error; }

private:
    JsonRecords& m_records;
    int m_errorId = 0;
    std::string m_error;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether [s, e) is one JSON number whose magnitude is 1e300 or more. The decimal
// exponent is found from the digits and the exponent field alone (no conversion),
// with the exponent field saturated, so any length is safe.
bool IsHugeNumber(const char* s, const char* e)
{
    const char* q = s;
    if (q < e && *q == '-') ++q;
    if (q == e || !IsDigit(*q)) return false;
    const char* intStart = q;
    if (*q == '0')
        ++q;
    else
        while (q < e && IsDigit(*q)) ++q;
    const long long intDigits = q - intStart;
    const bool intZero = *intStart == '0';
    long long leadingFractionZeros = 0;
    bool fractionNonZero = false;
    if (q < e && *q == '.') {
        ++q;
        if (q == e || !IsDigit(*q)) return false;
        for (; q < e && IsDigit(*q); ++q) {
            if (*q != '0') fractionNonZero = true;
            if (!fractionNonZero) ++leadingFractionZeros;
        }
    }
    long long exponent = 0;
    if (q < e && (*q == 'e' || *q == 'E')) {
        ++q;
        bool negative = false;
        if (q < e && (*q == '+' || *q == '-')) negative = *q++ == '-';
        if (q == e || !IsDigit(*q)) return false;
        for (; q < e && IsDigit(*q); ++q)
            if (exponent < 1000000000) exponent = exponent * 10 + (*q - '0');
        if (negative) exponent = -exponent;
    }
    if (q != e) return false;
    long long magnitude;  // value = d.ddd x 10^magnitude
    if (!intZero)
        magnitude = intDigits - 1 + exponent;
    else if (fractionNonZero)
        magnitude = -(leadingFractionZeros + 1) + exponent;
    else
        return false;  // zero
    return magnitude >= 300;
}

// Input for a second reading of a document in which some number does not fit a
// double (nlohmann gives up on the whole document there). It hands out the bytes as
// they are, except that every number of magnitude 1e300 or more outside strings is
// handed out as "1e300" or "-1e300" padded with spaces to its length: such numbers
// all clamp to the same int, and now none of them overflows. Positions stay those of
// the file.
class HugeNumbersTamed {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    HugeNumbersTamed(const char* p, const char* end) : m_p(p), m_end(end), m_runEnd(p) { Settle(); }

    char operator*() const
    {
        if (!m_replace || m_p >= m_runEnd) return *m_p;
        const size_t i = size_t(m_p - m_runStart);
        return i < m_replacement.size() ? m_replacement[i] : ' ';
    }

    HugeNumbersTamed& operator++()
    {
        Track(*m_p);
        ++m_p;
        Settle();
        return *this;
    }

    bool operator==(const HugeNumbersTamed& o) const { return m_p == o.m_p; }
    bool operator!=(const HugeNumbersTamed& o) const { return m_p != o.m_p; }

private:
    // Follows strings (with their escapes), so that digits inside them are left alone.
    void Track(char c)
    {
        if (!m_inString) {
            m_inString = c == '"';
        } else if (m_escape) {
            m_escape = false;
        } else if (c == '\\') {
            m_escape = true;
        } else if (c == '"') {
            m_inString = false;
        }
    }

    // At the start of a run of number characters outside a string: decide once for
    // the whole run.
    void Settle()
    {
        if (m_inString || m_p < m_runEnd || m_p == m_end || !(IsDigit(*m_p) || *m_p == '-')) return;
        const char* e = m_p;
        while (e < m_end && (IsDigit(*e) || *e == '-' || *e == '+' || *e == '.' || *e == 'e' || *e == 'E'))
            ++e;
        m_runStart = m_p;
        m_runEnd = e;
        m_replace = IsHugeNumber(m_p, e);
        if (m_replace) m_replacement = *m_p == '-' ? "-1e300" : "1e300";
    }

    const char* m_p;
    const char* m_end;
    const char* m_runStart = nullptr;
    const char* m_runEnd;
    bool m_replace = false;
    std::string m_replacement;
    bool m_inString = false;
    bool m_escape = false;
};

JsonResult Failure(JsonResult::Status status, std::string reason)
{
    JsonResult out;
    out.status = status;
    out.reason = std::move(reason);
    out.descriptor.reader = DescriptorReader::Json;
    return out;
}

// One reading of the whole input through `first`..`last`.
template <class Iterator>
JsonResult ReadOnce(Iterator first, Iterator last, const std::string& imageName, bool& overflowed)
{
    JsonRecords records;
    LibraryEvents events(records);
    const bool ok = json::sax_parse(first, last, &events);
    overflowed = false;
    if (records.Refused()) return Failure(JsonResult::Refused, records.Refusal());
    if (!ok) {
        overflowed = events.Overflowed();
        return Failure(JsonResult::NotJson, events.Error().empty() ? "not JSON" : events.Error());
    }
    JsonResult out;
    records.Finish(out, imageName);
    return out;
}

// How many '{' the bytes hold: no fewer than the document's objects.
size_t CountOpeningBraces(const char* bytes, size_t size)
{
    size_t count = 0;
    const char* const end = bytes + size;
    for (const char* p = bytes; (p = static_cast<const char*>(std::memchr(p, '{', size_t(end - p)))); ++p)
        ++count;
    return count;
}

}  // namespace

JsonResult ReadJsonWithLibrary(const char* bytes, size_t size, const std::string& imageName)
{
    if (size > kMaxInput)
        return Failure(JsonResult::Refused, "the descriptor is " + std::to_string(size) +
                                                " bytes long; at most " + std::to_string(kMaxInput) +
                                                " are read");
    if (size == 0) return Failure(JsonResult::NotJson, "the descriptor is empty");
    try {
        bool overflowed = false;
        JsonResult out = ReadOnce(bytes, bytes + size, imageName, overflowed);
        if (overflowed) {
            // A number too large for a double: read again with such numbers tamed.
            out = ReadOnce(HugeNumbersTamed(bytes, bytes + size),
                           HugeNumbersTamed(bytes + size, bytes + size), imageName, overflowed);
        }
        return out;
    } catch (const std::bad_alloc&) {
        return Failure(JsonResult::Refused, "not enough memory to read the descriptor");
    } catch (const std::exception& e) {
        return Failure(JsonResult::NotJson, e.what());
    } catch (...) {
        return Failure(JsonResult::NotJson, "the descriptor could not be read");
    }
}

std::optional<JsonResult> ReadJsonInOnePass(const char* bytes, size_t size, const std::string& imageName)
{
    if (size == 0 || size > kMaxInput) return std::nullopt;
    JsonRecords records;
    records.ExpectObjectsAtMost(CountOpeningBraces(bytes, size));
    if (!ScanJson(bytes, size, records)) return std::nullopt;
    JsonResult out;
    records.Finish(out, imageName);
    return out;
}

JsonResult ReadJsonDescriptor(const char* bytes, size_t size, const std::string& imageName)
{
    try {
        if (std::optional<JsonResult> out = ReadJsonInOnePass(bytes, size, imageName)) return std::move(*out);
    } catch (...) {
        // Out of memory: the library's reading says so in its own terms, or succeeds.
    }
    return ReadJsonWithLibrary(bytes, size, imageName);
}
