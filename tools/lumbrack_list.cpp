// lumbrack-list DESCRIPTOR: prints the sprite rows of a descriptor as the viewer
// lists them (tools/listrows.h), or as one JSON document (tools/listjson.h), or
// checks the descriptor against itself and its sheet (model/sheetcheck.h). The
// output is built in one buffer and written once.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/utf8.h"
#include "lumbrack_version.h"
#include "model/sheetcheck.h"
#include "descriptor/descriptor.h"
#include "tools/checklines.h"
#include "tools/heappages.h"
#include "tools/jsontext.h"
#include "tools/listjson.h"
#include "tools/listrows.h"
#include "tools/pngsize.h"
#include "tools/sidefiles.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

const char kUsage[] =
    "usage: lumbrack-list [--all | --image SHEET.png] [--json] DESCRIPTOR\n"
    "       lumbrack-list --check SHEET.png|DESCRIPTOR\n"
    "Prints the sprite rows of a sprite sheet's descriptor (plist or JSON) as Lumbrack\n"
    "lists them: index, name, w, h, x, y and rotated (\xE6\x98\xAF/\xE5\x90\xA6), tab-separated, UTF-8,\n"
    "one row a line. In names, a tab, line feed and carriage return are written as \\t,\n"
    "\\n and \\r and a backslash as \\\\, so that every row stays one line of seven\n"
    "fields (the window shows names as they are).\n"
    "  --all    the records as read by line position in the packing tool's layout,\n"
    "           the one after the sprites included\n"
    "  --image SHEET.png\n"
    "           the sheet: of a multi-texture JSON descriptor, its entry is listed\n"
    "           (without --image, the first entry); --json takes its size from it\n"
    "  --json   print one JSON document instead: every field of every frame (name, x,\n"
    "           y, w, h, rotated, trim when stated, aliases), the reader and format\n"
    "           that read the descriptor, and the sheet's size from the header of the\n"
    "           PNG of the same name beside it, or of --image (\"sheet\": null when\n"
    "           there is none)\n"
    "  --check  print one line per problem: frames reaching outside the sheet (its size\n"
    "           from the PNG of the same name), overlapping frames, duplicate or empty\n"
    "           names, frames without pixels, trimmed rectangles outside their source\n"
    "           size, aliases that are another frame's name. Given a PNG, checks the\n"
    "           descriptor beside it: NAME.plist, else NAME.json.\n"
    "  --help   print this text\n"
    "  --version\n"
    "           print the program's name and version\n"
    "Exit status: 0 done (--check: no problem found); 1 the descriptor cannot be read\n"
    "(--check: or a problem was found); 2 wrong usage.\n";

void Write(FILE* stream, const std::string& text)
{
    fwrite(text.data(), 1, text.size(), stream);
}

int UsageError(const std::string& what)
{
    Write(stderr, "lumbrack-list: " + what + "\n" + kUsage);
    return 2;
}

// The descriptor as read; on failure says why on standard error.
std::optional<Descriptor> Take(DescriptorRead read)
{
    if (read.status != DescriptorRead::Read) {
        Write(stderr, "lumbrack-list: " + read.reason + "\n");
        return std::nullopt;
    }
    return std::move(read.descriptor);
}

int Finish(const std::string& out, int status)
{
    Write(stdout, out);
    return fflush(stdout) == 0 ? status : 1;
}

int List(const CString& path, bool all, const CString* image, bool json)
{
    PrepareHeapForFile(path);
    const std::optional<Descriptor> descriptor = Take(
        all ? ReadByLinePosition(path) : ReadDescriptor(path, image ? EncodeUtf8(*image) : std::string()));
    if (!descriptor) return 1;
    std::string out;
    if (!json) {
        AppendRows(out, *descriptor, all);
        return Finish(out, 0);
    }
    const CString pngPath = image ? *image : WithExtension(path, L".png");
    const PngSize png = ReadPngSize(pngPath);
    std::optional<ListedSheet> sheet;
    if (png.status == PngSize::Read) sheet = ListedSheet{EncodeUtf8(pngPath), png.w, png.h};
    if (png.status == PngSize::NotPng)
        Write(stderr, "lumbrack-list: not a PNG: " + EncodeUtf8(pngPath) + "\n");
    AppendDescriptorJson(out, EncodeUtf8(path), *descriptor, all, sheet);
    return Finish(out, 0);
}

int Check(const CString& path)
{
    // Given a sheet, its descriptor as the window reads it: NAME.plist, else the
    // entry of this sheet in NAME.json.
    const bool givenPng = IsPngPath(path);
    const CString pngPath = givenPng ? path : WithExtension(path, L".png");
    if (givenPng && DescriptorBesideSheet(path).IsEmpty()) {
        Write(stderr, "lumbrack-list: no descriptor beside " + EncodeUtf8(path) + " (" +
                          EncodeUtf8(WithExtension(path, L".plist")) + " or .json)\n");
        return 1;
    }
    PrepareHeapForFile(givenPng ? DescriptorBesideSheet(path) : path);
    const std::optional<Descriptor> descriptor =
        Take(givenPng ? ReadSheetDescriptor(WithExtension(path, L".plist"), path) : ReadDescriptor(path));
    if (!descriptor) return 1;

    std::string out;
    std::optional<SheetSize> size;
    const PngSize png = ReadPngSize(pngPath);
    if (png.status == PngSize::Read) {
        size = SheetSize{png.w, png.h};
    } else if (png.status == PngSize::NotPng || givenPng) {
        out += "sheet ";
        AppendJsonString(out, EncodeUtf8(pngPath));
        out += png.status == PngSize::NotPng ? ": not a PNG\n" : ": cannot be read\n";
    } else {
        Write(stderr, "lumbrack-list: no sheet " + EncodeUtf8(pngPath) +
                          ": frames are checked against its left and top edges only\n");
    }
    const SheetCheck check = CheckSheet(*descriptor, size);
    AppendProblemLines(out, *descriptor, check, size);
    return Finish(out, out.empty() ? 0 : 1);
}

int Run(int argc, const CString* argv)
{
    bool all = false;
    bool json = false;
    bool check = false;
    bool optionsEnd = false;
    const CString* image = nullptr;
    const CString* descriptor = nullptr;
    for (int i = 1; i < argc; ++i) {
        const CString& arg = argv[i];
        if (!optionsEnd && arg == L"--help") {
            Write(stdout, kUsage);
            return 0;
        }
        if (!optionsEnd && arg == L"--version") {
            Write(stdout, "lumbrack-list " LUMBRACK_VERSION_TEXT "\n");
            return 0;
        }
        if (!optionsEnd && arg == L"--all") {
            all = true;
        } else if (!optionsEnd && arg == L"--json") {
            json = true;
        } else if (!optionsEnd && arg == L"--check") {
            check = true;
        } else if (!optionsEnd && arg == L"--image") {
            if (i + 1 == argc) return UsageError("--image needs a sheet");
            image = &argv[++i];
        } else if (!optionsEnd && arg == L"--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg.GetLength() > 1 && arg[0] == L'-') {
            return UsageError("unknown option " + EncodeUtf8(arg));
        } else if (!descriptor) {
            descriptor = &arg;
        } else {
            return UsageError("one descriptor only");
        }
    }
    if (check && (all || json || image)) return UsageError("--check goes with no other option");
    if (all && image) return UsageError("--all reads by line position: it takes no --image");
    if (!descriptor) {
        Write(stderr, kUsage);
        return 2;
    }
    return check ? Check(*descriptor) : List(*descriptor, all, image, json);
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
    for (int i = 0; i < argc; ++i) args.push_back(FromUtf8(argv[i]));
    return Run(argc, args.data());
}
#endif
