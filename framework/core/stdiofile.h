#pragma once
// CStdioFile: a read-only, buffered text-file line reader.
//
// Line rules of ReadString:
//  - one character per byte, with the byte's code (0..255); no decoding;
//  - a line feed (10) ends a line and is not part of it; CR LF counts as LF alone;
//    a carriage return not followed by a line feed stays in the line;
//  - a byte 26 (Ctrl-Z) ends the file;
//  - empty lines and a last line without a line feed are lines;
//  - a line whose first byte is zero ends the reading as if the file ended there;
//    a zero byte later in a line ends that line's text (the rest of the line up to
//    its line feed is skipped);
//  - lines of any length come whole.
// The file is read in large blocks: no system call per line. A failing read sets
// the read-error flag and ends the reading; nothing throws.
//
// Open accepts only reading. The file must exist and be a regular file; its path
// may be of any length (on Windows it is opened in its extended-length form, see
// winpath.h). On Windows the file is opened without sharing: the open fails while
// another opener holds it, and no one else can open it while it is open here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/cstring.h"
#include "framework/core/types.h"

class CStdioFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        typeText = 0x4000,
    };

    CStdioFile() = default;
    // Reads in blocks of bufferSize bytes (at least 1) instead of the default 64 KiB.
    explicit CStdioFile(size_t bufferSize) : m_bufferSize(bufferSize ? bufferSize : 1) {}
    ~CStdioFile();
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // Opens an existing file for reading. Any write mode fails. Returns FALSE on failure.
    BOOL Open(const wchar_t* path, unsigned flags = modeRead | shareExclusive | typeText);
    // Next line into line (without its terminator). FALSE at the end of the file or
    // after a read error, and then line is empty.
    BOOL ReadString(CString& line);
    // The same line as its bytes, one per character, without making a string of
    // them: bytes stays valid until the next read or Close. With `skip`, the line
    // after moving past that many lines first (as SkipStrings). FALSE when the file
    // ends before the line.
    BOOL ReadLineBytes(const unsigned char*& bytes, size_t& count, int skip = 0);
    // Moves past the next line as ReadString would, without delivering it.
    BOOL SkipString();
    // Moves past up to count lines; returns how many there were.
    int SkipStrings(int count);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // A read failed since the last Open (reading stopped there).
    bool HasReadError() const { return m_bReadError; }

    // Testing aid, process-wide: every read of any CStdioFile fails once it would
    // pass byte offset `offset` of its file. A negative offset switches this off.
    static void SetReadFaultOffsetForTesting(long long offset);

private:
    bool FillBuffer();
    // Finds the next line's bytes, up to its line feed, a Ctrl-Z or the end of the
    // file; keeps them in m_raw when collect. False when there is no line.
    bool NextRawLine(bool collect);
    // Offset of the first line feed at or after `from` in the block, or m_len.
    size_t FindLineFeed(size_t from);
    // Offset of the first zero byte or Ctrl-Z at or after the read position in the
    // block, or m_len: lines before it end at their line feed, nothing else.
    size_t PlainLimit();

    size_t m_bufferSize = 64 * 1024;
    int m_fd = -1;
    std::vector<unsigned char> m_buffer;
    size_t m_pos = 0;
    size_t m_len = 0;
    long long m_fileOffset = 0;  // bytes read from the file so far
    bool m_bEof = false;         // the file has no more bytes (or a read failed)
    bool m_bEnd = false;         // no more lines (end, Ctrl-Z, zero line or error)
    bool m_bReadError = false;
    size_t m_ctrlZ = 0;                      // offset of the block's first Ctrl-Z, or m_len
    size_t m_zeroAt = 0;                     // offset of a zero byte of the block (the first one at
                                             // or after where it was last looked for), or m_len
    std::vector<uint64_t> m_lfMasks;         // the block's line feeds: bit i of mask c is byte 64c+i
    std::string m_raw;                       // a line that runs over blocks, gathered
    const unsigned char* m_pLine = nullptr;  // bytes of the line last found (in the
    size_t m_nLine = 0;                      // block or in m_raw), without the LF
    bool m_bLineEndsAtLf = false;            // that line was ended by a line feed
    bool m_bLineHasZero = false;             // and holds a zero byte
};

// Reads the whole file at `path` into `bytes`, opened as CStdioFile::Open opens it.
enum class FileRead {
    Ok,
    CannotOpen,  // missing, not a regular file, or held by another opener
    TooLarge,    // more than maxBytes bytes
    ReadFailed,  // a read failed part way (or memory ran out)
};
FileRead ReadFileBytes(const wchar_t* path, std::string& bytes, size_t maxBytes);

// A whole file's bytes, for reading a large file once without paying for more than
// the read. On Windows they are a read-only view of the file (filemap.h). Elsewhere
// they are in memory of their own, not zero-filled first, and a block of a megabyte
// or more is laid out for the system's large pages (one page fault per 2 MiB
// instead of per 4 KiB). Movable, not copyable.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes() { Release(); }
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    const char* data() const { return m_view ? m_view : m_data; }
    size_t size() const { return m_size; }
    std::string_view view() const { return std::string_view(data(), m_size); }

private:
    friend FileRead ReadFileBytes(const wchar_t* path, FileBytes& bytes, size_t maxBytes);
    // Room for `capacity` bytes, keeping the m_size held; false when memory ran out.
    bool Reserve(size_t capacity);
    void Release();

    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    void* m_block = nullptr;  // what was allocated (m_data may lie inside it)
    size_t m_blockBytes = 0;
    const char* m_view = nullptr;  // the file mapped, instead of a block
};

// The same as ReadFileBytes above, with the same results, into a FileBytes.
FileRead ReadFileBytes(const wchar_t* path, FileBytes& bytes, size_t maxBytes);
