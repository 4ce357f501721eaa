#pragma once
// Test helpers: a private temporary folder with small generated files, and the
// paths of the shared fixtures as this program's system sees them.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "framework/core/cstring.h"
#include "framework/core/utf8.h"
#include "framework/core/winpath.h"
#include "tests/support/fixture.h"

namespace testfiles {

// A CString from a path, as the file classes expect it (UTF-8 paths elsewhere).
inline CString ToCString(const std::filesystem::path& path)
{
#ifdef _WIN32
    return CString(path.wstring());
#else
    const std::string bytes = path.string();
    CString chars;
    for (unsigned char c : bytes) chars += wchar_t(c);
    CString decoded;
    return DecodeUtf8Bytes(chars, decoded) ? decoded : chars;
#endif
}

// A Unix path given at build time, as this program must spell it (Z:\... under Wine).
inline std::filesystem::path HostPath(const std::string& unixPath)
{
#ifdef _WIN32
    std::string p = "Z:" + unixPath;
    for (char& c : p)
        if (c == '/') c = '\\';
    return std::filesystem::path(p);
#else
    return std::filesystem::path(unixPath);
#endif
}

// The path as the system opens it whatever its length: on Windows its extended-length
// form (the plain form stops at 260 characters), elsewhere the path itself.
inline std::filesystem::path AnyLengthPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    return std::filesystem::path(ExtendedLengthPath(ToCString(path), L"").str());
#else
    return path;
#endif
}

// Writes bytes exactly to a file at a path of any length; false when it cannot.
inline bool WriteAnyLength(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(AnyLengthPath(file), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return out.good();
}

inline std::filesystem::path Fixture(const std::string& name)
{
    return RequireFixture(HostPath(FixtureUnixPath(name)));
}

inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        for (;;) {
            m_path = std::filesystem::temp_directory_path() / ("lumbrack-test-" + std::to_string(rd()));
            if (std::filesystem::create_directory(m_path)) break;
        }
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Writes bytes exactly (binary) to a file in the folder and returns its path.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = m_path / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }

private:
    std::filesystem::path m_path;
};

}  // namespace testfiles
