/*
 * Words the outcome of one unpacked item as a single line of text. ResultLine picks the wording by
 * the result's kind and passes the name and path through ShownText, so control characters in them
 * appear as visible codes.
 */
#include "export/unpackreport.h"

#include <cstdio>

std::string ShownText(const std::string& text)
{
    std::string out;
    for (const char ch : text) {
        // Bytes of UTF-8 text above 0x7F are negative where char is signed; without the cast they
        // would compare below 0x20 and be escaped.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string ResultLine(const UnpackResult& r)
{
    const std::string name = "\"" + ShownText(r.name) + "\"";
    // The output path when it differs from the name ("icons/heart" -> "icons/heart.png").
    const std::string where = r.path.empty() || r.path == r.name ? "" : " -> " + ShownText(r.path);
    switch (r.kind) {
        case UnpackResult::Written:
            return r.reason.empty() ? std::string() : "note " + name + where + ": " + r.reason;
        case UnpackResult::Skipped:
            return "skipped " + name + where + ": " + r.reason;
        case UnpackResult::Refused:
            return "refused " + name + ": " + ShownText(r.reason);
        case UnpackResult::Failed:
        case UnpackResult::Cancelled:
            break;
    }
    return "failed " + name + where + ": " + ShownText(r.reason);
}
