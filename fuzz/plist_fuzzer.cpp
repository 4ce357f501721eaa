// libFuzzer target for the descriptor reader.
//
// The first input byte picks the line reader's buffer size (so that line ends,
// CR LF pairs and Ctrl-Z fall on buffer boundaries); the rest is the descriptor.
// Besides the sanitizers, every run checks the reader against a plain model of the
// line rules: the same lines, the picked lines, and the record count.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/core/stdiofile.h"
#include "framework/core/textint.h"
#include "framework/core/utf8.h"
#include "plist/plistfile.h"

namespace {

// The line rules, byte by byte, without buffering.
std::vector<std::wstring> ModelLines(const uint8_t* d, size_t n)
{
    std::vector<std::wstring> lines;
    size_t i = 0;
    bool stop = false;
    while (i < n && !stop) {
        // A NUL or Ctrl-Z (26) as the first byte of a line ends the whole reading and adds no
        // line. The same bytes further along behave differently, as the inner loop shows.
        if (d[i] == 0 || d[i] == 26) break;
        std::wstring line;
        bool cut = false;
        while (i < n) {
            const uint8_t c = d[i];
            if (c == 10) {
                ++i;
                break;
            }
            // Only the pair CR LF ends a line here. A CR before anything else, or as the last
            // byte, stays in the line as text.
            if (c == 13 && i + 1 < n && d[i + 1] == 10) {
                i += 2;
                break;
            }
            // Ctrl-Z inside a line ends the file, but the text before it still counts as a last
            // line.
            if (c == 26) {
                stop = true;
                break;
            }
            // A NUL inside a line drops the rest of its text, yet the scan goes on to the line
            // end, so "ab", NUL, "cd", LF gives the one line "ab".
            if (c == 0)
                cut = true;
            else if (!cut)
                line += wchar_t(c);
            ++i;
        }
        lines.push_back(line);
    }
    return lines;
}

// Record building as plain CString steps: trim, cut, fields, integers.
CString CutRef(CString text, int front, int back)
{
    text.TrimLeft();
    // A line with nothing between its front and back gives an empty string, not a negative length.
    return text.GetLength() > front + back ? text.Mid(front, text.GetLength() - front - back) : CString();
}

// Takes the picked lines in threes: name, rectangle, rotation. A record is pushed only at the
// third, so an incomplete last group yields none.
std::vector<PNGCfg> ModelRecords(const CStringArray& lines)
{
    std::vector<PNGCfg> records;
    // Declared outside the loop on purpose: a rotation line that is neither true nor false keeps
    // the previous record's value.
    PNGCfg t;
    for (int i = 1; i <= lines.GetSize(); ++i) {
        CString str, field;
        if (i % 3 == 1) {
            str = CutRef(lines[i - 1], 5, 6);
            bool high = false;
            for (int k = 0; k < str.GetLength(); ++k) high = high || str[k] >= 128;
            CString decoded;
            // Bytes that are not valid UTF-8 stay as they were read, one character per byte.
            t.strName = high && DecodeUtf8Bytes(str, decoded) ? decoded : str;
        } else if (i % 3 == 2) {
            // For "<string>{{2,3},{40,50}}</string>" the cut leaves "2,3},{40,50". Its comma
            // fields are "2", "3}", "{40" and "50", hence the brace dropped from the end of y and
            // from the start of w.
            str = CutRef(lines[i - 1], 10, 11);
            AfxExtractSubString(field, str, 0, L',');
            t.x = TextToInt(field);
            AfxExtractSubString(field, str, 1, L',');
            t.y = TextToInt(field.Left(field.GetLength() - 1));
            AfxExtractSubString(field, str, 2, L',');
            t.w = TextToInt(field.Mid(1));
            AfxExtractSubString(field, str, 3, L',');
            t.h = TextToInt(field);
        } else {
            str = CutRef(lines[i - 1], 1, 2);
            if (str == L"true")
                t.bRotated = true;
            else if (str == L"false")
                t.bRotated = false;
            records.push_back(t);
        }
    }
    return records;
}

const std::string& TempPath()
{
    static std::string path;
    if (path.empty()) {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        char name[256];
        // The process id keeps fuzzing processes running side by side from overwriting each
        // other's input.
        snprintf(name, sizeof name, "%s/lumbrack-fuzz-%d.plist", dir, int(getpid()));
        path = name;
    }
    return path;
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "check failed: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // Bytes below 128 give tiny buffers of 1 to 17 bytes (20 gives 1 + 3 = 4), the others 64 KB.
    const size_t bufferSize = data[0] < 128 ? 1 + data[0] % 17 : 64 * 1024;
    ++data;
    --size;

    const std::string& path = TempPath();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    const CString widePath(std::wstring(path.begin(), path.end()));

    const std::vector<std::wstring> model = ModelLines(data, size);

    CStdioFile file(bufferSize);
    Check(file.Open(widePath) != FALSE, "open");
    CString line;
    size_t count = 0;
    while (file.ReadString(line)) {
        Check(count < model.size(), "more lines than the model");
        Check(line.str() == model[count], "line differs from the model");
        ++count;
    }
    Check(count == model.size(), "fewer lines than the model");
    Check(!file.HasReadError(), "read error");
    Check(line.IsEmpty(), "line after the end");
    file.Close();

    // Skipping to a line and reading it in one call lands on the model's lines.
    CStdioFile jumper(bufferSize);
    Check(jumper.Open(widePath) != FALSE, "reopen");
    const unsigned char* bytes = nullptr;
    size_t length = 0, at = 0;
    // Before each call, at is the index of the next unread line and skip the number to pass over.
    // With size 6 the first read is line index 2, then at is 3 and skip is (21 + 6) % 5 = 2, so
    // index 5 follows.
    int skip = int(size % 4);
    while (jumper.ReadLineBytes(bytes, length, skip)) {
        at += size_t(skip);
        Check(at < model.size(), "skipped past the model");
        Check(std::wstring(bytes, bytes + length) == model[at], "line after skipping differs from the model");
        ++at;
        skip = int((at * 7 + size) % 5);
    }
    // A failed read is right only if the line aimed for lies past the model's last.
    Check(at + size_t(skip) >= model.size(), "skipping ended before the model");
    jumper.Close();

    CPlistFile plist;
    plist.SetPath(widePath);
    Check(plist.Parse(), "parse");
    Check(plist.m_bOpened == TRUE, "opened");
    std::vector<std::wstring> picked;
    for (size_t k = 0; k < model.size(); ++k) {
        const size_t lineNo = k + 1;
        if (lineNo >= 7 && (lineNo % 13 == 7 || lineNo % 13 == 10 || lineNo % 13 == 1))
            picked.push_back(model[k]);
    }
    Check(size_t(plist.m_lines.GetSize()) == picked.size(), "picked line count");
    for (size_t k = 0; k < picked.size(); ++k) Check(plist.m_lines[int(k)].str() == picked[k], "picked line");
    const size_t records = model.empty() ? 0 : (model.size() - 1) / 13;
    Check(size_t(plist.m_cfgList.GetCount()) == records, "record count");
    const std::vector<PNGCfg> expected = ModelRecords(plist.m_lines);
    Check(expected.size() == records, "model record count");
    for (int k = 0; k < plist.m_cfgList.GetCount(); ++k) {
        const PNGCfg& cfg = plist.m_cfgList.GetAt(plist.m_cfgList.FindIndex(k));
        const PNGCfg& want = expected[size_t(k)];
        Check(cfg.strName == want.strName && cfg.x == want.x && cfg.y == want.y && cfg.w == want.w &&
                  cfg.h == want.h && cfg.bRotated == want.bRotated,
              "record differs from the model");
        CString back;
        const std::string utf8 = EncodeUtf8(cfg.strName);
        CString bytes;
        // The loop variable is unsigned so that bytes from 128 up widen to 128..255, the form in
        // which lines hold them.
        for (unsigned char c : utf8) bytes += wchar_t(c);
        Check(DecodeUtf8Bytes(bytes, back) && back == cfg.strName, "name survives UTF-8");
    }
    unlink(path.c_str());
    return 0;
}
