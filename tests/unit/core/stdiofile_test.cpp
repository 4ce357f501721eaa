/*
 * Writes small files into temporary folders and reads them back through CStdioFile, line by line,
 * and through ReadFileBytes, as a whole. The line tests run the same contents with many buffer
 * sizes, because the lines must not depend on where one buffer ends and the next begins. Reading,
 * skipping and byte access are held to one table of expected lines. Read failures are produced by
 * a fault offset set on the class, which stays in force until it is set back to -1, so each test
 * that uses it resets it before its checks.
 */
#include "framework/core/stdiofile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/core/testfiles.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#endif

namespace {

using testfiles::TempDir;
using testfiles::ToCString;

// Reads until ReadString fails, then checks that the failing call emptied the line and that a
// further call fails too. The error flag is fetched while the file is still open, because Close
// clears it.
std::vector<std::wstring> ReadLines(const std::filesystem::path& file, size_t bufferSize,
                                    bool* readError = nullptr)
{
    CStdioFile f(bufferSize);
    EXPECT_TRUE(f.Open(ToCString(file)));
    std::vector<std::wstring> lines;
    CString line;
    while (f.ReadString(line)) lines.push_back(line.str());
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_FALSE(f.ReadString(line));  // the end stays the end
    if (readError) *readError = f.HasReadError();
    return lines;
}

// The lines as ReadLineBytes gives them, each byte made the character of its code.
std::vector<std::wstring> ReadLinesAsBytes(const std::filesystem::path& file, size_t bufferSize)
{
    CStdioFile f(bufferSize);
    EXPECT_TRUE(f.Open(ToCString(file)));
    std::vector<std::wstring> lines;
    // Each line is copied into lines before the next call sets the pointer and count again. The
    // bytes are unsigned, so 0xFF becomes U+00FF.
    const unsigned char* bytes = nullptr;
    size_t count = 0;
    while (f.ReadLineBytes(bytes, count)) lines.emplace_back(bytes, bytes + count);
    EXPECT_FALSE(f.ReadLineBytes(bytes, count));
    return lines;
}

struct LineCase {
    const char* what;
    // Contents with a zero byte are given with their length, since a plain literal would end at
    // the first zero.
    std::string bytes;
    std::vector<std::wstring> lines;
};

TEST(CStdioFile, LineRules)
{
    // LF ends a line, one CR directly before it is dropped, and Ctrl-Z ends the file. A zero cuts
    // its line short and reading goes on after the next LF, but a zero as the first byte of a line
    // ends the reading: ab, zero, cd, LF, ef gives ab and ef, while ab, LF, zero, cd gives only
    // ab. Literals are split after \x1a because a following letter from a to f would be read as
    // part of the escape.
    const LineCase cases[] = {
        {"empty file", "", {}},
        {"one line with LF", "abc\n", {L"abc"}},
        {"last line without LF", "abc\ndef", {L"abc", L"def"}},
        {"empty lines count", "\n\n\na\n\n", {L"", L"", L"", L"a", L""}},
        {"a lone LF", "\n", {L""}},
        {"CR LF is LF", "ab\r\ncd\r\n", {L"ab", L"cd"}},
        {"lone CR stays", "ab\rcd\n", {L"ab\rcd"}},
        {"CR only line ends are one line", "a\rb\rc\r", {L"a\rb\rc\r"}},
        {"CR CR LF keeps one CR", "ab\r\r\ncd", {L"ab\r", L"cd"}},
        {"CR at the very end stays", "ab\r", {L"ab\r"}},
        {"LF CR", "ab\n\rcd", {L"ab", L"\rcd"}},
        {"Ctrl-Z ends the file",
         "ab\ncd\x1a"
         "ef\ngh\n",
         {L"ab", L"cd"}},
        {"Ctrl-Z at a line start",
         "ab\n\x1a"
         "cd\n",
         {L"ab"}},
        {"Ctrl-Z first",
         "\x1a"
         "ab\n",
         {}},
        {"Ctrl-Z after CR",
         "ab\r\x1a"
         "cd",
         {L"ab\r"}},
        {"zero first byte ends reading", std::string("ab\n\0cd\nef\n", 10), {L"ab"}},
        {"zero at the very start", std::string("\0ab\n", 4), {}},
        {"zero inside a line cuts it", std::string("ab\0cd\nef\n", 9), {L"ab", L"ef"}},
        {"zero after CR", std::string("ab\r\0cd\nef", 9), {L"ab\r", L"ef"}},
        {"bytes are characters", "\xE4\xBD\x8D\xFF\x80\x7F\n", {L"\u00E4\u00BD\u008D\u00FF\u0080\u007F"}},
        {"UTF-8 byte-order mark is three characters", "\xEF\xBB\xBFx\n", {L"\u00EF\u00BB\u00BFx"}},
        {"UTF-16 stops at line 2", std::string("<\0x\0\n\0y\0\n\0", 10), {L"<"}},
        {"tabs and spaces are kept", "\t a \t\n", {L"\t a \t"}},
    };
    for (const LineCase& c : cases) {
        TempDir dir;
        const auto file = dir.Write("lines.txt", c.bytes);
        // The tiny sizes put CR and LF, or a line and its end, into different buffers; the largest
        // holds each of these files whole.
        for (size_t bufferSize : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(64 * 1024)}) {
            // Starts as true, so the check below passes only if ReadLines stored false.
            bool readError = true;
            EXPECT_EQ(ReadLines(file, bufferSize, &readError), c.lines)
                << c.what << ", buffer " << bufferSize;
            EXPECT_FALSE(readError) << c.what;
            EXPECT_EQ(ReadLinesAsBytes(file, bufferSize), c.lines)
                << c.what << ", bytes, buffer " << bufferSize;
        }
        // Skipping every other line moves past exactly the lines ReadString would give.
        for (size_t bufferSize : {size_t(1), size_t(4), size_t(64 * 1024)}) {
            CStdioFile f(bufferSize);
            ASSERT_TRUE(f.Open(ToCString(file)));
            std::vector<std::wstring> odd;
            CString line;
            size_t count = 0;
            // Even lines are skipped and odd ones read. The break comes before the increment, so
            // count ends as the number of lines passed: with three lines, the call at count 3
            // fails and count stays 3.
            for (;; ++count) {
                if (count % 2 == 0) {
                    if (!f.SkipString()) break;
                } else {
                    if (!f.ReadString(line)) break;
                    odd.push_back(line.str());
                }
            }
            EXPECT_EQ(count, c.lines.size()) << c.what;
            std::vector<std::wstring> expected;
            for (size_t k = 1; k < c.lines.size(); k += 2) expected.push_back(c.lines[k]);
            EXPECT_EQ(odd, expected) << c.what << ", buffer " << bufferSize;
            f.Close();  // an open file is not shared (Windows)

            // Skipping n lines at once, then reading: the line after them.
            for (size_t n = 0; n <= c.lines.size() + 1; ++n) {
                // n runs to one more than the number of lines, so SkipStrings is also asked for
                // too many and must return how many it really passed.
                CStdioFile g(bufferSize);
                ASSERT_TRUE(g.Open(ToCString(file)));
                EXPECT_EQ(size_t(g.SkipStrings(int(n))), std::min(n, c.lines.size())) << c.what;
                const bool more = n < c.lines.size();
                EXPECT_EQ(g.ReadString(line) != FALSE, more) << c.what << ", skip " << n;
                if (more) {
                    EXPECT_EQ(line.str(), c.lines[n]) << c.what << ", skip " << n;
                }
                g.Close();

                // The same in one call, twice: line n, then line 2n + 1.
                ASSERT_TRUE(g.Open(ToCString(file)));
                const unsigned char* bytes = nullptr;
                size_t count = 0;
                for (size_t at : {n, 2 * n + 1}) {
                    const bool there = at < c.lines.size();
                    EXPECT_EQ(g.ReadLineBytes(bytes, count, int(n)) != FALSE, there)
                        << c.what << ", line " << at;
                    if (!there) break;
                    EXPECT_EQ(std::wstring(bytes, bytes + count), c.lines[at]) << c.what << ", line " << at;
                }
            }
        }
    }
}

TEST(CStdioFile, LongLinesComeWhole)
{
    TempDir dir;
    // More than four times the 65536-byte buffer, so the line has to be put together from several
    // pieces. The y at 123456 falls in the second piece and would show one that is lost or
    // misplaced.
    std::string longLine(300000, 'x');
    longLine[123456] = 'y';
    const auto file = dir.Write("long.txt", longLine + "\r\n" + "end");
    const auto lines = ReadLines(file, 64 * 1024);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 300000u);
    EXPECT_EQ(lines[0][123456], L'y');
    EXPECT_EQ(lines[1], L"end");
}

TEST(CStdioFile, CrLfAcrossEveryBufferBoundary)
{
    TempDir dir;
    const auto file = dir.Write("crlf.txt", "a\r\nbb\r\nccc\r\n\r\nd\re\r\n");
    const std::vector<std::wstring> expected = {L"a", L"bb", L"ccc", L"", L"d\re"};
    // The file has 19 bytes: sizes below that place a boundary at different points, and from 19 on
    // it fits into one buffer.
    for (size_t bufferSize = 1; bufferSize <= 24; ++bufferSize)
        EXPECT_EQ(ReadLines(file, bufferSize), expected) << "buffer " << bufferSize;
}

TEST(CStdioFile, OpenFailures)
{
    TempDir dir;
    const auto file = dir.Write("exists.txt", "x\n");
    CStdioFile f;
    EXPECT_FALSE(f.Open(ToCString(dir.path() / "missing.txt")));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(f.Open(ToCString(dir.path())));  // a folder is no file
    EXPECT_FALSE(f.Open(nullptr));
    // The file exists and can be read, so it is the write modes themselves that are refused.
    EXPECT_FALSE(f.Open(ToCString(file), CStdioFile::modeWrite));
    EXPECT_FALSE(f.Open(ToCString(file), CStdioFile::modeReadWrite));
    CString line;
    EXPECT_FALSE(f.ReadString(line));  // nothing open: no line
    EXPECT_TRUE(f.Open(ToCString(file)));
    EXPECT_TRUE(f.IsOpen());
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    f.Close();  // twice is harmless
}

TEST(CStdioFile, PathsOfAnyLengthOpen)
{
    TempDir dir;
    // Paths of 259, 260 and 400 characters; no step longer than 240.
    const auto sub = dir.path() / std::string(150, 's');
    ASSERT_TRUE(std::filesystem::create_directory(testfiles::AnyLengthPath(sub)));
    // Windows' classic path limit of 260 counts the closing zero, so 259 characters is the longest
    // path within it and 260 the first beyond.
    for (int length : {259, 260, 400}) {
        // The longest path gets its extra length from the subfolder, as a single name may not make
        // up the difference.
        const bool inSub = length > 300;
        const CString folder = ToCString(inSub ? sub : dir.path());
        // One character goes to the separator: a folder of 50 characters and a path of 259 leave
        // 208 for the name.
        const int nameLength = length - folder.GetLength() - 1;
        // The length of the temporary folder depends on the machine; these checks stop the test
        // where no usable name length is left.
        ASSERT_GT(nameLength, 8);
        ASSERT_LE(nameLength, 240);
        const auto file = (inSub ? sub : dir.path()) / std::string(size_t(nameLength), 'n');
        ASSERT_EQ(ToCString(file).GetLength(), length);
        ASSERT_TRUE(testfiles::WriteAnyLength(file, "first\nsecond\n"));
        CStdioFile f;
        ASSERT_TRUE(f.Open(ToCString(file))) << "a path of " << length << " characters";
        CString line;
        ASSERT_TRUE(f.ReadString(line));
        EXPECT_EQ(line.str(), L"first");
        f.Close();
    }
    // Forward separators and steps back, over 260 characters.
    const std::string name(200, 'm');
    ASSERT_TRUE(testfiles::WriteAnyLength(dir.path() / name, "x\n"));
    // Going into the subfolder and back out names the file just written beside it, so opening it
    // requires the steps to be resolved.
    const CString roundabout = ToCString(sub) + L"/../" + CString(std::wstring(name.begin(), name.end()));
    ASSERT_GT(roundabout.GetLength(), 260);
    CStdioFile f;
    EXPECT_TRUE(f.Open(roundabout));
}

TEST(CStdioFile, ReopenStartsAtTheFirstLine)
{
    TempDir dir;
    const auto file = dir.Write("a.txt", "one\ntwo\n");
    CStdioFile f;
    CString line;
    ASSERT_TRUE(f.Open(ToCString(file)));
    ASSERT_TRUE(f.ReadString(line));
    ASSERT_TRUE(f.ReadString(line));
    ASSERT_FALSE(f.ReadString(line));
    // The file is at its end here, so a first line can only come from a fresh start.
    ASSERT_TRUE(f.Open(ToCString(file)));  // Open closes what was open
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line.str(), L"one");
}

TEST(CStdioFile, AReadErrorEndsTheReadingAndIsFlagged)
{
    TempDir dir;
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
    const auto file = dir.Write("a.txt", text);
    // The first line, with its LF, is 7 bytes, so offset 7 fails exactly between two lines, while
    // 0 and 1 fail before any line is complete.
    for (long long failAt : {0LL, 1LL, 7LL, 300LL}) {
        CStdioFile::SetReadFaultOffsetForTesting(failAt);
        // With 16 bytes to a buffer the file takes many reads, so for offset 300 the failure comes
        // in the middle of the work.
        CStdioFile f(16);
        ASSERT_TRUE(f.Open(ToCString(file)));
        CString line;
        int lines = 0;
        while (f.ReadString(line)) ++lines;
        CStdioFile::SetReadFaultOffsetForTesting(-1);
        EXPECT_TRUE(f.HasReadError()) << failAt;
        // Only whole lines that end before the failing read are delivered.
        const int complete = int(std::count(text.begin(), text.begin() + failAt, '\n'));
        // For offset 300 the bound is 38: ten lines of 7 bytes make 70, and 28 lines of 8 bytes
        // reach 294. Delivering fewer is accepted, delivering a cut line is not.
        EXPECT_LE(lines, complete) << failAt;
        EXPECT_TRUE(line.IsEmpty());
        f.Close();
        EXPECT_FALSE(f.HasReadError());
    }
}

#ifdef __linux__
TEST(CStdioFile, ARealReadErrorIsFlagged)
{
    // The process's own memory file opens as a regular file, but reading its
    // first page fails.
    CStdioFile f;
    ASSERT_TRUE(f.Open(L"/proc/self/mem"));
    CString line;
    EXPECT_FALSE(f.ReadString(line));
    // ReadString fails in the same way at a normal end, so this flag is what tells the two apart.
    EXPECT_TRUE(f.HasReadError());
}
#endif

#ifdef _WIN32
TEST(CStdioFile, NoSharingWhileOpen)
{
    TempDir dir;
    const auto file = dir.Write("locked.txt", "x\n");
    const CString path = ToCString(file);
    {
        // The braces close this file before the second half, which needs it free for another
        // opener.
        CStdioFile first;
        ASSERT_TRUE(first.Open(path));
        CStdioFile second;
        EXPECT_FALSE(second.Open(path));
        int fd = -1;
        EXPECT_NE(_wsopen_s(&fd, path, _O_RDONLY, _SH_DENYNO, 0), 0);  // nor anyone else
        if (fd >= 0) _close(fd);
    }
    {
        int fd = -1;
        // _SH_DENYNO lets others in, yet Open below must fail, because it asks for the file to
        // itself.
        ASSERT_EQ(_wsopen_s(&fd, path, _O_RDONLY, _SH_DENYNO, 0), 0);  // another opener holds it
        CStdioFile f;
        EXPECT_FALSE(f.Open(path));
        _close(fd);
        // The object whose Open failed can be used again once the other handle is closed.
        EXPECT_TRUE(f.Open(path));
    }
}
#endif

}  // namespace

namespace {

TEST(ReadFileBytes, GivesTheFileExactlyOrSaysWhyNot)
{
    TempDir dir;
    // CR LF, the zero and Ctrl-Z mean something when reading lines; here they must come through as
    // plain bytes.
    std::string bytes = std::string("a\r\nb\0c\x1a\xff", 9);
    for (int i = 0; i < 300000; ++i) bytes += char(i * 7);  // past the first block and the doubling
    const auto file = dir.Write("f.bin", bytes);
    std::string read = "stale";
    // The limit equals the file size and is still accepted; one byte less gives TooLarge below.
    EXPECT_EQ(ReadFileBytes(ToCString(file), read, bytes.size()), FileRead::Ok);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(ReadFileBytes(ToCString(dir.Write("empty", "")), read, 10), FileRead::Ok);
    EXPECT_EQ(read, "");

    read = "stale";
    EXPECT_EQ(ReadFileBytes(ToCString(file), read, bytes.size() - 1), FileRead::TooLarge);
    EXPECT_EQ(read, "");
    EXPECT_EQ(ReadFileBytes(ToCString(dir.path() / "missing"), read, 100), FileRead::CannotOpen);
    EXPECT_EQ(ReadFileBytes(ToCString(dir.path()), read, 100), FileRead::CannotOpen) << "a folder";

    for (long long failAt : {0LL, 1LL, 70000LL}) {
        SCOPED_TRACE(failAt);
        CStdioFile::SetReadFaultOffsetForTesting(failAt);
        // Old content makes sure that a failed read clears the string and does not merely leave it
        // alone.
        read = "stale";
        const FileRead result = ReadFileBytes(ToCString(file), read, bytes.size());
        CStdioFile::SetReadFaultOffsetForTesting(-1);
        EXPECT_EQ(result, FileRead::ReadFailed);
        EXPECT_EQ(read, "");
    }
}

}  // namespace

namespace {

// FileBytes holds what the string form of ReadFileBytes gives, for a small file
// and for one large enough to be laid out for large pages, and fails alike.
TEST(ReadFileBytes, IntoFileBytesGivesTheSameAsIntoAString)
{
    TempDir dir;
    std::string large(3 << 20, '\0');
    // The first term alone repeats every 256 bytes, so all 4096-byte pages would look alike. The
    // second shifts each page by one, which makes exchanged pages visible.
    for (size_t i = 0; i < large.size(); ++i) large[i] = char(i * 31 + i / 4096);
    for (const std::string& content : {std::string("a\r\nb\0c\x1a\xff", 9), std::string(), large}) {
        SCOPED_TRACE(content.size());
        const auto file = dir.Write("f.bin", content);
        FileBytes read;
        ASSERT_EQ(ReadFileBytes(ToCString(file), read, content.size()), FileRead::Ok);
        EXPECT_EQ(read.view(), content);
        FileBytes moved = std::move(read);
        EXPECT_EQ(moved.view(), content);
        // The move must leave its source empty, so that only one object holds the bytes.
        EXPECT_EQ(read.size(), 0u);

        // For an empty file the size minus 1 would wrap round to the largest size_t and could
        // never be too small a limit.
        if (!content.empty()) {
            EXPECT_EQ(ReadFileBytes(ToCString(file), moved, content.size() - 1), FileRead::TooLarge);
            EXPECT_EQ(moved.size(), 0u);
        }
        for (long long failAt : {0LL, 1LL, 70000LL}) {
            // A fault beyond the end would never be reached, so the 9-byte file skips 70000.
            // Offset 0 is kept even for the empty file, where the read that finds the end must
            // fail.
            if (failAt >= (long long)content.size() && failAt > 0) continue;
            SCOPED_TRACE(failAt);
            CStdioFile::SetReadFaultOffsetForTesting(failAt);
            const FileRead result = ReadFileBytes(ToCString(file), moved, content.size());
            CStdioFile::SetReadFaultOffsetForTesting(-1);
            EXPECT_EQ(result, FileRead::ReadFailed);
            EXPECT_EQ(moved.size(), 0u);
        }
    }
    FileBytes none;
    EXPECT_EQ(ReadFileBytes(ToCString(dir.path() / "missing"), none, 100), FileRead::CannotOpen);
    EXPECT_EQ(ReadFileBytes(ToCString(dir.path()), none, 100), FileRead::CannotOpen) << "a folder";
}

// The file is let go with its bytes (on Windows they are a view of the file, and a
// mapped file cannot be cut shorter): a packer can write it again at once, also
// after the bytes were moved or read into again.
TEST(ReadFileBytes, TheFileCanBeRewrittenOnceTheBytesAreLetGo)
{
    TempDir dir;
    const std::string first(200000, 'a');
    const auto file = dir.Write("sheet.plist", first);
    FileBytes bytes;
    ASSERT_EQ(ReadFileBytes(ToCString(file), bytes, first.size()), FileRead::Ok);
    ASSERT_EQ(ReadFileBytes(ToCString(file), bytes, first.size()), FileRead::Ok);  // lets the first go
    FileBytes moved = std::move(bytes);
    EXPECT_EQ(moved.view(), first);
    // Assigning an empty object lets the last bytes go; the earlier move already left the first
    // object without any.
    moved = FileBytes();

    dir.Write("sheet.plist", "shorter");
    FileBytes again;
    // The limit is the old size, so if the rewrite did not happen the old content is read and the
    // next check reports it.
    ASSERT_EQ(ReadFileBytes(ToCString(file), again, first.size()), FileRead::Ok);
    EXPECT_EQ(again.view(), "shorter") << "the file could not be written again";
}

}  // namespace
