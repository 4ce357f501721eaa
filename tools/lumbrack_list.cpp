// lumbrack-list DESCRIPTOR: prints the sprite rows of a descriptor as the viewer
// lists them, names escaped (see tools/listrows.h). Exit codes: 0 done, 1 the descriptor cannot
// be read, 2 wrong usage.

#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/utf8.h"
#include "plist/descriptor.h"
#include "tools/listrows.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

const char kUsage[] =
    "usage: lumbrack-list [--all] DESCRIPTOR\n"
    "Prints the sprite rows of a TexturePacker plist descriptor as Lumbrack lists them:\n"
    "index, name, w, h, x, y and rotated (\xE6\x98\xAF/\xE5\x90\xA6), tab-separated, UTF-8,\n"
    "one row a line. In names, a tab, line feed and carriage return are written as \\t,\n"
    "\\n and \\r and a backslash as \\\\, so that every row stays one line of seven\n"
    "fields (the window shows names as they are).\n"
    "  --all   also print the last record (the one after the sprites)\n"
    "  --help  print this text\n";

void Write(FILE* stream, const std::string& text)
{
    fwrite(text.data(), 1, text.size(), stream);
}

int Run(int argc, const CString* argv)
{
    bool all = false;
    bool optionsEnd = false;
    const CString* descriptor = nullptr;
    for (int i = 1; i < argc; ++i) {
        const CString& arg = argv[i];
        if (!optionsEnd && arg == L"--help") {
            Write(stdout, kUsage);
            return 0;
        }
        if (!optionsEnd && arg == L"--all") {
            all = true;
        } else if (!optionsEnd && arg == L"--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg.GetLength() > 1 && arg[0] == L'-') {
            Write(stderr, "lumbrack-list: unknown option " + EncodeUtf8(arg) + "\n" + kUsage);
            return 2;
        } else if (!descriptor) {
            descriptor = &arg;
        } else {
            Write(stderr, std::string("lumbrack-list: one descriptor only\n") + kUsage);
            return 2;
        }
    }
    if (!descriptor) {
        Write(stderr, kUsage);
        return 2;
    }

    const DescriptorRead read = ReadDescriptor(*descriptor);
    if (read.status != DescriptorRead::Read) {
        Write(stderr, "lumbrack-list: " + read.reason + "\n");
        return 1;
    }
    // The rows are built in one buffer and written at once.
    Write(stdout, ListRows(read.descriptor, all));
    return fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv)
{
    // Standard output carries UTF-8 bytes with LF line ends, untranslated.
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<CString> args(argv, argv + argc);
    return Run(argc, args.data());
}
#else
int main(int argc, char** argv)
{
    // Arguments are UTF-8 (or taken one character per byte when they are not).
    std::vector<CString> args;
    for (int i = 0; i < argc; ++i) {
        CString bytes;
        for (const char* p = argv[i]; *p; ++p) bytes += wchar_t(static_cast<unsigned char>(*p));
        CString decoded;
        args.push_back(DecodeUtf8Bytes(bytes, decoded) ? decoded : bytes);
    }
    return Run(argc, args.data());
}
#endif
