/*
 * Turns frame names into relative output paths and keeps two names from landing on one file where
 * letter case is ignored. MakeOutputPath decodes a name, refuses what cannot be a portable path,
 * and adds an extension where there is none. OutputPathSet::Add starts from that path, folds it
 * with FoldCase into a key, and looks up each folder and then the file in m_taken, which holds
 * both kinds. The order of the Add calls matters: the first spelling of a folder is used for all
 * later names, and a later name that clashes is the one refused.
 */
#include "export/outnames.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "framework/core/utf8.h"

namespace {

constexpr size_t kMaxPartUnits = 255;  // UTF-16 units in one file or folder name

// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF,
// no cut-off sequence) into code points. False when text is not such UTF-8.
bool DecodeCodePoints(const std::string& text, std::u32string& out)
{
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char b = *p++;
        if (b < 0x80) {
            out += char32_t(b);
            continue;
        }
        int more;
        char32_t c, least;
        // 0xC0 and 0xC1 could only start overlong forms, and anything above 0xF4 would lie beyond
        // U+10FFFF.
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1, c = b & 0x1F, least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2, c = b & 0x0F, least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3, c = b & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // Checked before the loop reads on, so a sequence cut off at the end is refused without
        // reading past it.
        if (end - p < more) return false;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) return false;
            c = (c << 6) | (*p & 0x3F);
        }
        // The comparison with least refuses overlong forms: E0 80 AF decodes to 0x2F, a slash, but
        // three bytes must give at least 0x800.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out += c;
    }
    return true;
}

std::string ToUtf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

std::string Quoted(const std::u32string& text)
{
    return "\"" + ToUtf8(text) + "\"";
}

std::string CodeText(char32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
    return buf;
}

size_t Utf16Units(const std::u32string& part)
{
    size_t units = 0;
    // Code points from 0x10000 up take a surrogate pair in UTF-16.
    for (char32_t c : part) units += c >= 0x10000 ? 2 : 1;
    return units;
}

char32_t AsciiLower(char32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// Whether part names a Windows device: the text before its first dot, without
// trailing spaces, is a device name in any letter case.
bool IsDeviceName(const std::u32string& part)
{
    // Without a dot, find gives npos and the whole part is taken. "NUL .txt" becomes "NUL ", then
    // "nul", and is refused; "console" passes, since the whole base has to match.
    std::u32string base = part.substr(0, part.find(U'.'));
    while (!base.empty() && base.back() == U' ') base.pop_back();
    for (char32_t& c : base) c = AsciiLower(c);
    static const char32_t* const kPlain[] = {U"con",    U"prn",     U"aux",   U"nul",
                                             U"conin$", U"conout$", U"clock$"};
    for (const char32_t* name : kPlain)
        if (base == name) return true;
    if (base.size() == 4 && (base.compare(0, 3, U"com") == 0 || base.compare(0, 3, U"lpt") == 0)) {
        const char32_t d = base[3];
        // The three codes are the superscripts 1, 2 and 3, which Windows accepts as port digits
        // too.
        return (d >= U'0' && d <= U'9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
    }
    return false;
}

// The reason a part of a name is refused, or an empty string.
std::string CheckPart(const std::u32string& part)
{
    // Must come first, because back() below needs a part that is not empty. "." and ".." are
    // tested before the trailing dot so that they get their own message.
    if (part.empty()) return "The name has an empty part (two slashes in a row, or a slash at its end).";
    if (part == U"." || part == U"..")
        return "The name has a " + Quoted(part) + " part; names stay inside the output folder.";
    if (part.back() == U'.' || part.back() == U' ')
        return "The part " + Quoted(part) + " ends in a dot or a space, which Windows drops.";
    if (IsDeviceName(part)) return "The part " + Quoted(part) + " is a Windows device name.";
    return {};
}

}  // namespace

// Maps one code point to one code point, so folding never changes the number of characters. The
// result serves for comparing and is not always the small letter. Characters outside the ranges
// and cases below come back unchanged.
char32_t FoldCase(char32_t c)
{
    if (c < 0x80) return AsciiLower(c);
    if (c < 0x100) {
        // 0xD7 is the multiplication sign, which sits among the capitals and has no small form.
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
        if (c == 0xB5) return 0x3BC;  // micro sign -> mu
        return c;
    }
    if (c < 0x180) {  // Latin Extended-A: capitals and small letters in pairs
        if (c == 0x130 || c == 0x131) return U'i';
        if (c == 0x178) return 0xFF;
        if (c == 0x17F) return U's';
        if (c == 0x138 || c == 0x149) return c;
        // In these two runs the capitals have odd codes, elsewhere in the block even ones: 0x139
        // becomes 0x13A, and 0x100 becomes 0x101. The exceptions above must be dealt with first,
        // or the parity rule would pair them wrongly.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0x370 && c < 0x400) {  // Greek
        // 0x3A2 is an unassigned gap in the row of capitals.
        if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
        switch (c) {
            case 0x370:
            case 0x372:
            case 0x376:
                return c + 1;
            case 0x37F:
                return 0x3F3;
            case 0x386:
                return 0x3AC;
            case 0x388:
            case 0x389:
            case 0x38A:
                return c + 0x25;
            case 0x38C:
                return 0x3CC;
            case 0x38E:
            case 0x38F:
                return c + 0x3F;
            case 0x3C2:
                return 0x3C3;  // final sigma -> sigma
            case 0x3CF:
                return 0x3D7;
            // This and several cases below are symbol variants of ordinary letters. They fold to
            // the plain small letter, so that capital, small letter and symbol share one key:
            // 0x392 and 0x3D0 both give 0x3B2.
            case 0x3D0:
                return 0x3B2;
            case 0x3D1:
                return 0x3B8;
            case 0x3D5:
                return 0x3C6;
            case 0x3D6:
                return 0x3C0;
            case 0x3F0:
                return 0x3BA;
            case 0x3F1:
                return 0x3C1;
            case 0x3F4:
                return 0x3B8;
            case 0x3F5:
                return 0x3B5;
            case 0x3F7:
                return 0x3F8;
            case 0x3F9:
                return 0x3F2;
            case 0x3FA:
                return 0x3FB;
            case 0x3FD:
            case 0x3FE:
            case 0x3FF:
                return c - 0x82;
            default:
                break;
        }
        if (c >= 0x3D8 && c <= 0x3EF && !(c & 1)) return c + 1;
        return c;
    }
    if (c >= 0x400 && c < 0x530) {  // Cyrillic and its supplement
        // The first 16 capitals have their small letters 0x50 further on, the next 32 only 0x20:
        // 0x401 gives 0x451, 0x410 gives 0x430.
        if (c < 0x410) return c + 0x50;
        if (c < 0x430) return c + 0x20;
        // The small form of 0x4C0 lies apart at 0x4CF, which shifts the pairs between them to odd
        // capitals.
        if (c == 0x4C0) return 0x4CF;
        if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? c + 1 : c;
        if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || c >= 0x4D0)
            return (c & 1) ? c : c + 1;
        return c;
    }
    switch (c) {
        case 0x1E9E:
            return 0xDF;  // capital sharp s
        case 0x212A:
            return U'k';  // Kelvin sign
        case 0x212B:
            return 0xE5;  // Angstrom sign
        default:
            return c;
    }
}

// path is written only once every check has passed; on failure it keeps its old value.
bool MakeOutputPath(const std::string& name, std::string& path, std::string& error)
{
    if (name.empty()) {
        error = "The name is empty.";
        return false;
    }
    std::u32string text;
    if (!DecodeCodePoints(name, text)) {
        error = "The name is not valid UTF-8 text.";
        return false;
    }
    if (text[0] == U'/') {
        error = "The name starts with \"/\": an absolute path.";
        return false;
    }
    // Tested before the loop below, which would refuse the colon with a less telling message.
    if (text.size() >= 2 && text[1] == U':' && AsciiLower(text[0]) >= U'a' && AsciiLower(text[0]) <= U'z') {
        error = "The name starts with the drive letter \"" + ToUtf8(text.substr(0, 2)) + "\".";
        return false;
    }
    for (char32_t c : text) {
        if (c < 0x20 || c == 0x7F) {
            error = "The name holds the control character " + CodeText(c) + ".";
            return false;
        }
        if (c == U'\\') {
            error = "The name holds a backslash; only \"/\" separates folders.";
            return false;
        }
        if (c == U'<' || c == U'>' || c == U':' || c == U'"' || c == U'|' || c == U'?' || c == U'*') {
            // The cast to char loses nothing, as the characters tested for are all ASCII.
            error =
                std::string("The name holds the character ") + char(c) + ", which file names cannot hold.";
            return false;
        }
    }

    // Starts with one empty part, so there is always a last one. "a//b" gives "a", "" and "b", and
    // a slash at the end leaves an empty last part; CheckPart refuses both.
    std::vector<std::u32string> parts(1);
    for (char32_t c : text) {
        if (c == U'/')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    for (const std::u32string& part : parts) {
        error = CheckPart(part);
        if (!error.empty()) return false;
    }
    // Any dot in the last part counts as an extension: "walk/01" becomes "walk/01.png", while
    // "hero.v2" stays as it is. The length check follows so that the added four units count: 251
    // units still fit, 252 do not.
    if (parts.back().find(U'.') == std::u32string::npos) parts.back() += U".png";
    for (const std::u32string& part : parts) {
        if (Utf16Units(part) > kMaxPartUnits) {
            error = "A part of the name is " + std::to_string(Utf16Units(part)) +
                    " UTF-16 units long; at most " + std::to_string(kMaxPartUnits) + " fit in a file name.";
            return false;
        }
    }

    path.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) path += '/';
        path += ToUtf8(parts[i]);
    }
    return true;
}

// After "Hero/a", the name "hero/B" has the key "hero/b.png" and gets the path "Hero/B.png".
bool OutputPathSet::Add(const std::string& name, std::string& path, std::string& error)
{
    std::string spelled;
    if (!MakeOutputPath(name, spelled, error)) return false;

    // The folded key of every folder on the way and of the file itself; the path
    // is respelled with the folders' first spellings as it goes.
    std::u32string text;
    // The result needs no check: spelled was encoded from text that had already been decoded.
    DecodeCodePoints(spelled, text);
    std::string key, respelled;
    std::vector<std::pair<std::string, std::string>> folders;  // key, spelling
    size_t start = 0;
    for (;;) {
        const size_t slash = text.find(U'/', start);
        const std::u32string part = text.substr(start, slash == std::u32string::npos ? slash : slash - start);
        // No part is empty after MakeOutputPath, so an empty key means the first part, which takes
        // no separator.
        if (!key.empty()) key += '/', respelled += '/';
        for (char32_t c : part) AppendUtf8(key, FoldCase(c));
        respelled += ToUtf8(part);
        if (slash == std::u32string::npos) break;
        const auto it = m_taken.find(key);
        if (it != m_taken.end()) {
            // After "a.png", the name "a.png/b" is refused here, since a.png would have to be both
            // a file and a folder.
            if (!it->second.folder) {
                error = "The name needs a folder \"" + respelled + "\" where the earlier frame \"" +
                        it->second.name + "\" writes a file.";
                return false;
            }
            // Replaces the whole path so far, not just this part, because the stored spelling runs
            // from the first folder down.
            respelled = it->second.spelling;
        }
        folders.emplace_back(key, respelled);
        start = slash + 1;
    }
    const auto it = m_taken.find(key);
    if (it != m_taken.end()) {
        if (it->second.folder)
            error = "The name is a file \"" + respelled + "\" where the earlier frame \"" + it->second.name +
                    "\" needs a folder.";
        else
            error = "The name gives the same file \"" + respelled + "\" as the earlier frame \"" +
                    it->second.name + "\" (letter case is ignored).";
        return false;
    }

    // Entries are made only now, so a refused name leaves no trace in the set. emplace leaves
    // existing keys alone, which keeps a folder's first spelling and the name that first needed
    // it.
    for (const auto& folder : folders) m_taken.emplace(folder.first, Taken{name, folder.second, true});
    m_taken.emplace(key, Taken{name, respelled, false});
    path = respelled;
    return true;
}
