#include "framework/core/stdiofile.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include "framework/core/utf8.h"
#endif

namespace {

constexpr int kMaxPath = 260;
long long g_faultOffset = -1;

int OpenForReading(const wchar_t* path)
{
#ifdef _WIN32
    int fd = -1;
    if (_wsopen_s(&fd, path, _O_RDONLY | _O_BINARY, _SH_DENYRW, 0) != 0) return -1;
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

void CloseFd(int fd)
{
#ifdef _WIN32
    _close(fd);
#else
    ::close(fd);
#endif
}

}  // namespace

void CStdioFile::SetReadFaultOffsetForTesting(long long offset) { g_faultOffset = offset; }

CStdioFile::~CStdioFile() { Close(); }

BOOL CStdioFile::Open(const wchar_t* path, unsigned flags)
{
    Close();
    if (!path || (flags & (modeWrite | modeReadWrite)) != 0) return FALSE;
    if (CString(path).GetLength() >= kMaxPath) return FALSE;
    m_fd = OpenForReading(path);
    if (m_fd < 0) return FALSE;
    m_buffer.resize(m_bufferSize);
    return TRUE;
}

void CStdioFile::Close()
{
    if (m_fd >= 0) CloseFd(m_fd);
    m_fd = -1;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_pos = m_len = 0;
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
    return true;
}

BOOL CStdioFile::ReadString(CString& line)
{
    line.Empty();
    if (m_fd < 0 || m_bEnd) return FALSE;
    int c = NextByte();
    if (c < 0 || c == 0 || c == 26) {
        // End of file, Ctrl-Z, or a line that starts with a zero byte: no more lines.
        m_bEnd = true;
        return FALSE;
    }
    std::wstring text;
    bool cut = false;  // a zero byte ended this line's text
    for (;;) {
        if (c == '\n') break;
        if (c == 26) {
            m_bEnd = true;
            break;
        }
        if (c == '\r') {
            const int next = NextByte();
            if (next == '\n') break;
            if (!cut) text += L'\r';
            if (next < 0) break;
            c = next;
            continue;
        }
        if (c == 0) cut = true;
        else if (!cut) text += wchar_t(c);

        // Take the run of ordinary bytes still in the buffer in one go.
        const unsigned char* begin = m_buffer.data() + m_pos;
        const unsigned char* end = m_buffer.data() + m_len;
        const unsigned char* q = begin;
        while (q < end && (*q > 26 || (*q != 0 && *q != '\n' && *q != '\r' && *q != 26))) ++q;
        if (!cut) text.append(begin, q);
        m_pos = size_t(q - m_buffer.data());

        c = NextByte();
        if (c < 0) break;  // the last line has no line feed
    }
    if (m_bReadError) return FALSE;
    line = CString(std::move(text));
    return TRUE;
}
