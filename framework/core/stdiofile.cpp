#include "framework/core/stdiofile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <new>
#include <utility>
#include <sys/stat.h>
#include <sys/types.h>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#endif

#include "framework/core/filemap.h"
#include "framework/core/lowestbit.h"

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <cstdlib>

#include "framework/core/winpath.h"
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "framework/core/utf8.h"
#endif

namespace {

constexpr size_t kChunk = 64;  // bytes per line-feed mask

// Fills masks[c] for the `chunks` 64-byte chunks at p: bit i is set when byte
// 64c+i is a line feed. Returns whether any of those bytes is 0 or 26.
bool LineFeedMasks(const unsigned char* p, size_t chunks, uint64_t* masks)
{
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    const __m128i ctrlZ = _mm_set1_epi8(26);
    __m128i special = _mm_setzero_si128();
    for (size_t c = 0; c < chunks; ++c, p += 64) {
        uint64_t mask = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            mask |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) << (16 * k);
            special = _mm_or_si128(special,
                                   _mm_or_si128(_mm_cmpeq_epi8(bytes, zero), _mm_cmpeq_epi8(bytes, ctrlZ)));
        }
        masks[c] = mask;
    }
    return _mm_movemask_epi8(special) != 0;
#else
    bool special = false;
    for (size_t c = 0; c < chunks; ++c, p += 64) {
        uint64_t mask = 0;
        for (size_t i = 0; i < 64; ++i) {
            mask |= uint64_t(p[i] == '\n') << i;
            special = special || p[i] == 0 || p[i] == 26;
        }
        masks[c] = mask;
    }
    return special;
#endif
}

long long g_faultOffset = -1;

#ifdef _WIN32
// The process's current directory, of any length; empty when it cannot be read.
CString CurrentDirectory()
{
    wchar_t* dir = _wgetcwd(nullptr, 0);
    if (!dir) return CString();
    CString text(dir);
    free(dir);
    return text;
}
#endif

int OpenForReading(const wchar_t* path)
{
#ifdef _WIN32
    // The extended-length form opens a path of any length, where the plain form
    // stops at 260 characters.
    const CString full = ExtendedLengthPath(CString(path), CurrentDirectory());
    if (full.IsEmpty()) return -1;
    int fd = -1;
    if (_wsopen_s(&fd, full, _O_RDONLY | _O_BINARY, _SH_DENYRW, 0) != 0) return -1;
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        _close(fd);
        return -1;
    }
    return fd;
#else
    const std::string bytes = EncodeUtf8(CString(path));
    int fd;
    do {
        fd = ::open(bytes.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
#endif
}

// Bytes read into buffer, 0 at the end of the file, -1 on error.
long ReadBytes(int fd, unsigned char* buffer, size_t size)
{
#ifdef _WIN32
    return _read(fd, buffer, static_cast<unsigned>(size));
#else
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
#endif
}

// The size of the open file, 0 when it cannot be told.
size_t FileSize(int fd)
{
#ifdef _WIN32
    struct _stat64 st;
    return _fstat64(fd, &st) == 0 && st.st_size > 0 ? size_t(st.st_size) : 0;
#else
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_size > 0 ? size_t(st.st_size) : 0;
#endif
}

void CloseFd(int fd)
{
#ifdef _WIN32
    _close(fd);
#else
    ::close(fd);
#endif
}

}  // namespace

void CStdioFile::SetReadFaultOffsetForTesting(long long offset)
{
    g_faultOffset = offset;
}

CStdioFile::~CStdioFile()
{
    Close();
}

BOOL CStdioFile::Open(const wchar_t* path, unsigned flags)
{
    Close();
    if (!path || (flags & (modeWrite | modeReadWrite)) != 0) return FALSE;
    m_fd = OpenForReading(path);
    if (m_fd < 0) return FALSE;
    // Room for the block rounded up to whole 64-byte chunks of the line-feed search.
    m_buffer.assign((m_bufferSize + kChunk - 1) / kChunk * kChunk, 0);
    m_lfMasks.assign(m_buffer.size() / kChunk, 0);
    return TRUE;
}

void CStdioFile::Close()
{
    if (m_fd >= 0) CloseFd(m_fd);
    m_fd = -1;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_lfMasks.clear();
    m_lfMasks.shrink_to_fit();
    m_pos = m_len = m_ctrlZ = m_zeroAt = 0;
    m_fileOffset = 0;
    m_bEof = false;
    m_bEnd = false;
    m_bReadError = false;
}

bool CStdioFile::FillBuffer()
{
    if (m_bEof || m_fd < 0) return false;
    size_t want = m_buffer.size();
    if (g_faultOffset >= 0) {
        if (m_fileOffset >= g_faultOffset) {
            m_bReadError = true;
            m_bEof = m_bEnd = true;
            return false;
        }
        if (static_cast<long long>(want) > g_faultOffset - m_fileOffset)
            want = static_cast<size_t>(g_faultOffset - m_fileOffset);
    }
    const long n = ReadBytes(m_fd, m_buffer.data(), want);
    if (n <= 0) {
        m_bReadError = n < 0;
        m_bEof = true;
        if (m_bReadError) m_bEnd = true;
        return false;
    }
    m_pos = 0;
    m_len = static_cast<size_t>(n);
    m_fileOffset += n;
    // The rest of the last chunk holds no line feed.
    std::memset(m_buffer.data() + m_len, 0, m_buffer.size() - m_len);
    // The line feeds of the whole block, one bit per byte, in one pass, which also
    // tells whether the block holds a Ctrl-Z or a zero byte at all (the padding of
    // a short block counts as zeros).
    const bool special = LineFeedMasks(m_buffer.data(), (m_len + kChunk - 1) / kChunk, m_lfMasks.data());
    // Where the first Ctrl-Z and the first zero byte of this block are, so that
    // lines need not be searched for them one by one.
    m_ctrlZ = m_zeroAt = m_len;
    if (special) {
        const void* ctrlZ = std::memchr(m_buffer.data(), 26, m_len);
        if (ctrlZ) m_ctrlZ = size_t(static_cast<const unsigned char*>(ctrlZ) - m_buffer.data());
        const void* zero = std::memchr(m_buffer.data(), 0, m_len);
        if (zero) m_zeroAt = size_t(static_cast<const unsigned char*>(zero) - m_buffer.data());
    }
    return true;
}

inline size_t CStdioFile::FindLineFeed(size_t from)
{
    size_t chunk = from / kChunk;
    uint64_t mask = m_lfMasks[chunk] & (~uint64_t(0) << (from % kChunk));
    while (mask == 0) {
        ++chunk;
        if (chunk * kChunk >= m_len) return m_len;
        mask = m_lfMasks[chunk];
    }
    return chunk * kChunk + size_t(LowestBit(mask));
}

bool CStdioFile::NextRawLine(bool collect)
{
    if (m_fd < 0 || m_bEnd) return false;
    if (m_pos == m_len && !FillBuffer()) {
        m_bEnd = true;
        return false;
    }
    const unsigned char first = m_buffer[m_pos];
    if (first == 0 || first == 26) {
        // Ctrl-Z, or a line that starts with a zero byte: no more lines.
        m_bEnd = true;
        return false;
    }
    m_bLineEndsAtLf = false;
    m_bLineHasZero = false;
    bool spilled = false;  // the line runs over blocks: its bytes are gathered in m_raw
    for (;;) {
        const unsigned char* p = m_buffer.data() + m_pos;
        const size_t n = m_ctrlZ - m_pos;  // bytes up to a Ctrl-Z or the block's end
        const size_t lfAt = FindLineFeed(m_pos);
        const bool lf = lfAt < m_ctrlZ;
        const size_t take = lf ? lfAt - m_pos : n;
        if (collect && m_zeroAt < m_pos + take && std::memchr(p, 0, take)) m_bLineHasZero = true;
        const bool ends = lf || m_ctrlZ < m_len;
        if (collect) {
            if (ends && !spilled) {
                m_pLine = p;
                m_nLine = take;
            } else {
                if (!spilled) m_raw.clear();
                m_raw.append(reinterpret_cast<const char*>(p), take);
                spilled = true;
                m_pLine = reinterpret_cast<const unsigned char*>(m_raw.data());
                m_nLine = m_raw.size();
            }
        }
        if (lf) {
            m_pos += take + 1;
            m_bLineEndsAtLf = true;
            break;
        }
        m_pos = m_len;
        if (m_ctrlZ < m_len) {
            m_bEnd = true;  // Ctrl-Z ends the file
            break;
        }
        if (!FillBuffer()) break;  // end of file (or a read error) inside the line
    }
    return !m_bReadError;
}

BOOL CStdioFile::ReadString(CString& line)
{
    const unsigned char* bytes;
    size_t count;
    if (!ReadLineBytes(bytes, count)) {
        line.Empty();
        return FALSE;
    }
    if (count > size_t(INT_MAX)) throw std::bad_alloc();  // longer than any string can be
    line.AssignBytes(bytes, int(count));
    return TRUE;
}

size_t CStdioFile::PlainLimit()
{
    if (m_zeroAt < m_pos) {
        const void* zero = std::memchr(m_buffer.data() + m_pos, 0, m_len - m_pos);
        m_zeroAt = zero ? size_t(static_cast<const unsigned char*>(zero) - m_buffer.data()) : m_len;
    }
    return m_ctrlZ < m_zeroAt ? m_ctrlZ : m_zeroAt;
}

BOOL CStdioFile::ReadLineBytes(const unsigned char*& bytes, size_t& count, int skip)
{
    // Most lines lie wholly in the block, before any zero byte or Ctrl-Z: such a
    // line is its bytes up to its line feed, less a CR before it, and the lines to
    // skip before it are line feeds to count. Both come from one walk over the
    // block's masks; the position moves only when the line was found.
    if (!m_bEnd && m_pos < m_len) {
        const size_t limit = PlainLimit();
        const uint64_t* masks = m_lfMasks.data();
        size_t start = m_pos;
        size_t chunk = start / kChunk;
        uint64_t mask = masks[chunk] & (~uint64_t(0) << (start % kChunk));
        for (int left = skip;;) {
            while (mask == 0 && (chunk + 1) * kChunk < limit) mask = masks[++chunk];
            if (mask == 0) break;
            const size_t lf = chunk * kChunk + size_t(LowestBit(mask));
            if (lf >= limit) break;
            mask &= mask - 1;
            if (left > 0) {
                --left;
                start = lf + 1;
                continue;
            }
            bytes = m_buffer.data() + start;
            count = lf - start;
            if (count > 0 && bytes[count - 1] == '\r') --count;
            m_pos = lf + 1;
            return TRUE;
        }
    }
    // Any other case: skip line by line, then a line gathered over blocks, cut at
    // a zero byte, or the last one.
    if (skip > 0 && SkipStrings(skip) < skip) return FALSE;
    if (!NextRawLine(true)) return FALSE;
    size_t length = m_nLine;
    if (m_bLineEndsAtLf && length > 0 && m_pLine[length - 1] == '\r') --length;  // CR LF counts as LF
    if (m_bLineHasZero) {
        const void* zero = std::memchr(m_pLine, 0, length);  // a zero byte ends the text
        if (zero) length = size_t(static_cast<const unsigned char*>(zero) - m_pLine);
    }
    bytes = m_pLine;
    count = length;
    return TRUE;
}

BOOL CStdioFile::SkipString()
{
    return NextRawLine(false) ? TRUE : FALSE;
}

int CStdioFile::SkipStrings(int count)
{
    int skipped = 0;
    while (skipped < count && m_fd >= 0 && !m_bEnd) {
        if (m_pos == m_len && !FillBuffer()) {
            m_bEnd = true;
            break;
        }
        // Lines that lie wholly in this block, before any zero byte or Ctrl-Z, end
        // at their line feed: nothing else about them matters.
        const size_t limit = PlainLimit();
        // Take the line feeds from the block's masks one by one, up to the limit.
        const uint64_t* masks = m_lfMasks.data();
        size_t pos = m_pos;
        size_t chunk = pos / kChunk;
        uint64_t mask = masks[chunk] & (~uint64_t(0) << (pos % kChunk));
        while (skipped < count) {
            while (mask == 0 && (chunk + 1) * kChunk < limit) mask = masks[++chunk];
            if (mask == 0) break;
            const size_t lf = chunk * kChunk + size_t(LowestBit(mask));
            if (lf >= limit) break;
            mask &= mask - 1;
            pos = lf + 1;
            ++skipped;
        }
        m_pos = pos;
        // Any other line: one at a time.
        if (skipped < count) {
            if (!NextRawLine(false)) break;
            ++skipped;
        }
    }
    return skipped;
}

namespace {

#ifndef _WIN32
constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kSmallPage = 4096;

size_t RoundUp(size_t n, size_t unit)
{
    return (n + unit - 1) / unit * unit;
}
#endif

// Memory for `bytes` bytes, not zero-filled; null when there is none. `block` and
// `blockBytes` say what to give back to FreeBlock. On Linux a large block starts
// on a 2 MiB boundary and asks for large pages: reading a 10 MB file then costs
// five page faults instead of 2,500, which on some machines cost more than the read.
char* AllocateBlock(size_t bytes, void*& block, size_t& blockBytes)
{
#ifdef _WIN32
    char* p = new (std::nothrow) char[bytes ? bytes : 1];
    block = p;
    blockBytes = bytes;
    return p;
#else
    const bool large = bytes >= kLargePage / 2;
    if (bytes > SIZE_MAX - 2 * kLargePage) return nullptr;
    blockBytes = large ? RoundUp(bytes, kLargePage) + kLargePage : RoundUp(bytes ? bytes : 1, kSmallPage);
    block = ::mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        block = nullptr;
        return nullptr;
    }
    char* p = static_cast<char*>(block);
    if (large) {
        p = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(p), kLargePage));
#ifdef MADV_HUGEPAGE
        ::madvise(p, RoundUp(bytes, kLargePage), MADV_HUGEPAGE);  // a hint: without it, small pages
#endif
    }
    return p;
#endif
}

void FreeBlock(void* block, size_t blockBytes)
{
    if (!block) return;
#ifdef _WIN32
    (void)blockBytes;
    delete[] static_cast<char*>(block);
#else
    ::munmap(block, blockBytes);
#endif
}

}  // namespace

FileBytes::FileBytes(FileBytes&& other) noexcept
    : m_data(other.m_data),
      m_size(other.m_size),
      m_capacity(other.m_capacity),
      m_block(other.m_block),
      m_blockBytes(other.m_blockBytes),
      m_view(other.m_view)
{
    other.m_data = nullptr;
    other.m_block = nullptr;
    other.m_view = nullptr;
    other.m_size = other.m_capacity = other.m_blockBytes = 0;
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept
{
    if (this != &other) {
        Release();
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_block, other.m_block);
        std::swap(m_blockBytes, other.m_blockBytes);
        std::swap(m_view, other.m_view);
    }
    return *this;
}

void FileBytes::Release()
{
    FreeBlock(m_block, m_blockBytes);
    UnmapWholeFile(m_view);
    m_view = nullptr;
    m_data = nullptr;
    m_block = nullptr;
    m_size = m_capacity = m_blockBytes = 0;
}

bool FileBytes::Reserve(size_t capacity)
{
    if (capacity <= m_capacity) return true;
    void* block = nullptr;
    size_t blockBytes = 0;
    char* data = AllocateBlock(capacity, block, blockBytes);
    if (!data) return false;
    if (m_size) std::memcpy(data, m_data, m_size);
    const size_t size = m_size;
    Release();
    m_data = data;
    m_size = size;
    m_capacity = capacity;
    m_block = block;
    m_blockBytes = blockBytes;
    return true;
}

FileRead ReadFileBytes(const wchar_t* path, FileBytes& bytes, size_t maxBytes)
{
    bytes.Release();
    const int fd = OpenForReading(path);
    if (fd < 0) return FileRead::CannotOpen;
    // The room starts one byte larger than the file, so that the end is found by
    // the first read that returns nothing; it grows by doubling when the file grew
    // meanwhile. Reads go 1 MiB at a time.
    const size_t size = FileSize(fd);
    // Where the system maps a file more cheaply than it reads it, the bytes are the
    // file's own pages. The file is open for reading alone (no one else may write
    // it) until the view is made, and a mapped file cannot be cut shorter.
    if (size > 0 && size <= maxBytes && g_faultOffset < 0) {
        if (const char* view = MapWholeFile(fd, size)) {
            bytes.m_view = view;
            bytes.m_size = size;
            CloseFd(fd);
            return FileRead::Ok;
        }
    }
    FileRead result = FileRead::Ok;
    if (!bytes.Reserve(std::min(size, maxBytes) + 1)) result = FileRead::ReadFailed;
    while (result == FileRead::Ok) {
        size_t& used = bytes.m_size;
        if (used == bytes.m_capacity) {
            if (used > maxBytes) {
                result = FileRead::TooLarge;
                break;
            }
            if (!bytes.Reserve(used * 2)) {
                result = FileRead::ReadFailed;
                break;
            }
        }
        size_t want = std::min(bytes.m_capacity - used, size_t(1) << 20);
        if (g_faultOffset >= 0)
            want = std::min<long long>(want, std::max(0LL, g_faultOffset - (long long)used));
        const long n =
            want == 0 ? -1 : ReadBytes(fd, reinterpret_cast<unsigned char*>(bytes.m_data + used), want);
        if (n < 0) {
            result = FileRead::ReadFailed;
            break;
        }
        if (n == 0) break;
        used += size_t(n);
    }
    if (result == FileRead::Ok && bytes.m_size > maxBytes) result = FileRead::TooLarge;
    if (result != FileRead::Ok) bytes.Release();
    CloseFd(fd);
    return result;
}

FileRead ReadFileBytes(const wchar_t* path, std::string& bytes, size_t maxBytes)
{
    bytes.clear();
    FileBytes read;
    FileRead result = ReadFileBytes(path, read, maxBytes);
    if (result == FileRead::Ok) {
        try {
            bytes.assign(read.data(), read.size());
        } catch (...) {
            result = FileRead::ReadFailed;
        }
    }
    if (result != FileRead::Ok) std::string().swap(bytes);
    return result;
}
