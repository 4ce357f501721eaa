#include "descriptor/plistmark.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "framework/core/lowestbit.h"

namespace {

constexpr std::string_view kPlist = "<plist";
constexpr std::string_view kFramesKey = "<key>frames</key>";

// Whether one of the marks starts at `at`, a '<'.
bool MarkAt(std::string_view bytes, size_t at)
{
    const std::string_view rest = bytes.substr(at);
    return rest.substr(0, kPlist.size()) == kPlist || rest.substr(0, kFramesKey.size()) == kFramesKey;
}

}  // namespace

bool HoldsPlistMark(std::string_view bytes)
{
    size_t i = 0;
    const size_t size = bytes.size();
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i lt = _mm_set1_epi8('<'), p = _mm_set1_epi8('p'), k = _mm_set1_epi8('k');
    // Each block looks at the byte after each of its sixteen: 17 bytes.
    for (; size - i >= 17; i += 16) {
        const char* const at = bytes.data() + i;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        const __m128i found = _mm_and_si128(_mm_cmpeq_epi8(v, lt),
                                            _mm_or_si128(_mm_cmpeq_epi8(next, p), _mm_cmpeq_epi8(next, k)));
        for (unsigned mask = unsigned(_mm_movemask_epi8(found)); mask; mask &= mask - 1)
            if (MarkAt(bytes, i + size_t(LowestBit(mask)))) return true;
    }
#endif
    for (; i < size; ++i)
        if (bytes[i] == '<' && MarkAt(bytes, i)) return true;
    return false;
}
