/*
 * Searches the raw bytes without parsing them, so a mark inside a comment or a string counts too.
 */
#include "descriptor/plistmark.h"

#include <cstring>

namespace {

constexpr std::string_view kPlist = "<plist";
constexpr std::string_view kFramesKey = "<key>frames</key>";

}  // namespace

bool HoldsPlistMark(std::string_view bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p != end) {
        const void* lt = std::memchr(p, '<', size_t(end - p));
        if (!lt) return false;
        p = static_cast<const char*>(lt);
        const std::string_view rest(p, size_t(end - p));
        // substr shortens its result to what is left, so a '<' near the end compares unequal
        // without reading past the data.
        if (rest.substr(0, kPlist.size()) == kPlist || rest.substr(0, kFramesKey.size()) == kFramesKey)
            return true;
        ++p;
    }
    return false;
}
