#include "plist/plistfile.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/textint.h"
#include "framework/core/utf8.h"

namespace {

// Line numbers (1-based) of the first name, rectangle and rotation lines, and the
// length of a frame block.
constexpr int kFirstNameLine = 7;
constexpr int kFirstRectLine = 10;
constexpr int kFirstRotationLine = 14;
constexpr int kBlockLines = 13;

// The string rules of the record building work on views of the line's bytes (one
// character per byte), so that no piece is copied before it becomes a field of the
// record.
using Text = std::string_view;

unsigned char Byte(char ch)
{
    return static_cast<unsigned char>(ch);
}
const unsigned char* Bytes(Text text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Removes leading tab, LF, VT, FF, CR, space and no-break space (byte 160).
Text TrimLeft(Text text)
{
    size_t i = 0;
    // Indentation is mostly spaces: eight at a time while there are eight.
    while (text.size() - i >= 8 && std::memcmp(text.data() + i, "        ", 8) == 0) i += 8;
    while (i < text.size() && CString::IsTrimSpace(Byte(text[i]))) ++i;
    return text.substr(i);
}

// text without its first `front` and its last `back` characters; empty when the
// text has front + back characters or fewer.
Text Cut(Text text, size_t front, size_t back)
{
    return text.size() > front + back ? text.substr(front, text.size() - front - back) : Text();
}

// Fields 0 to 3 of a comma-separated text, in one pass: field n is the text after
// the n-th comma up to the next one or the end; empty when there are fewer commas.
struct Fields {
    Text field[4];
};

Fields SplitFields(Text text)
{
    // The texts are a few characters long: a plain loop beats a search call per field.
    Fields out;
    size_t start = 0;
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ',') continue;
        out.field[n++] = text.substr(start, i - start);
        start = i + 1;
        if (n == 4) return out;
    }
    out.field[n] = text.substr(start);
    return out;
}

Text WithoutLast(Text text)
{
    return text.empty() ? text : text.substr(0, text.size() - 1);
}
Text WithoutFirst(Text text)
{
    return text.empty() ? text : text.substr(1);
}
int IntegerOf(Text text)
{
    return TextToInt(Bytes(text), text.size());
}

// Whether any byte of text is 128 or more.
bool HasHighByte(Text text)
{
    size_t i = 0;
    for (uint64_t word; text.size() - i >= 8; i += 8) {
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080u) return true;
    }
    for (; i < text.size(); ++i)
        if (Byte(text[i]) >= 128) return true;
    return false;
}

// The name as cut holds one character per byte. Valid UTF-8 with at least one
// byte of 128 or more is decoded (TexturePacker writes UTF-8); anything else stays
// one character per byte.
CString DecodeName(Text cut)
{
    CString name;
    if (HasHighByte(cut) && DecodeUtf8(Bytes(cut), cut.size(), name)) return name;
    name.AssignBytes(Bytes(cut), int(cut.size()));
    return name;
}

}  // namespace

CPlistFile::CPlistFile() : m_bOpened(FALSE), m_cfgList(10) {}

CPlistFile::~CPlistFile()
{
    Reset();
    m_file.Close();
}

void CPlistFile::SetPath(CString path)
{
    m_strPath = path;
}

void CPlistFile::Reset()
{
    m_lines.RemoveAll();
    m_cfgList.RemoveAll();
}

BOOL CPlistFile::ReadLines(std::vector<PNGCfg>& records)
{
    m_bOpened =
        m_file.Open(m_strPath, CStdioFile::modeRead | CStdioFile::shareExclusive | CStdioFile::typeText)
            ? TRUE
            : FALSE;
    if (!m_bOpened) return FALSE;

    m_lines.RemoveAll();
    // 64-bit: a file of billions of empty lines must not overflow the counter.
    long long line = 1;
    long long namePos = kFirstNameLine;
    long long rectPos = kFirstRectLine;
    long long rotationPos = kFirstRotationLine;
    // One working record serves the whole walk: a record carries the latest name
    // and rectangle, and keeps the previous rotation flag when the rotation line
    // holds neither word.
    PNGCfg t_pngcfg;
    const unsigned char* bytes;
    size_t count;
    for (;; ++line) {
        // Lines before the next pick position are only counted: the reader skips
        // them on its way to the picked line (six at most).
        const long long next = namePos < rectPos ? (namePos < rotationPos ? namePos : rotationPos)
                                                 : (rectPos < rotationPos ? rectPos : rotationPos);
        if (!m_file.ReadLineBytes(bytes, count, int(next - line))) break;
        line = next;
        if (count > size_t(INT_MAX)) throw std::bad_alloc();  // longer than any string can be
        // The line is used while it is fresh in the cache, then kept. The three
        // positions never meet (7, 10 and 1 modulo 13): one of them matches, and
        // they come in the order name, rectangle, rotation.
        const Text text = TrimLeft(Text(reinterpret_cast<const char*>(bytes), count));
        if (line == namePos) {  // <key>NAME</key>
            namePos += kBlockLines;
            t_pngcfg.strName = DecodeName(Cut(text, 5, 6));
        } else if (line == rectPos) {  // <string>{{X,Y},{W,H}}</string>
            rectPos += kBlockLines;
            const Fields str = SplitFields(Cut(text, 10, 11));
            t_pngcfg.x = IntegerOf(str.field[0]);
            t_pngcfg.y = IntegerOf(WithoutLast(str.field[1]));
            t_pngcfg.w = IntegerOf(WithoutFirst(str.field[2]));
            t_pngcfg.h = IntegerOf(str.field[3]);
        } else {  // <true/> or <false/>
            rotationPos += kBlockLines;
            const Text str = Cut(text, 1, 2);
            if (str == "true")
                t_pngcfg.bRotated = true;
            else if (str == "false")
                t_pngcfg.bRotated = false;
            // The record keeps a copy; the working record's name is not needed
            // again, since every record's group starts with its own name line.
            records.push_back(std::move(t_pngcfg));
        }
        // Kept as read, one byte a character.
        CString strline;
        strline.AssignBytes(bytes, int(count));
        m_lines.Add(std::move(strline));
    }
    const bool failed = m_file.HasReadError();
    m_file.Close();
    return failed ? FALSE : TRUE;
}

bool CPlistFile::Parse()
{
    // The records are built as their lines are read, and reach the list only when
    // the whole file was read.
    std::vector<PNGCfg> records;
    if (!ReadLines(records)) return false;
    for (PNGCfg& record : records) m_cfgList.AddTail(std::move(record));
    return true;
}
