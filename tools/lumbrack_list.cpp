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
#include "descriptor/pages.h"
#include "descriptor/sheetfiles.h"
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

// A \x escape takes in every hex digit that follows it, so the character after one must not be 0-9
// or a-f; here it is a slash or a closing bracket.
const char kUsage[] =
    "usage: lumbrack-list [--all | --image SHEET.png] [--json] SHEET.png|DESCRIPTOR\n"
    "       lumbrack-list --check SHEET.png|DESCRIPTOR\n"
    "Prints the sprite rows of a sprite sheet's descriptor as Lumbrack lists them:\n"
    "index, name, w, h, x, y and rotated (\xE6\x98\xAF/\xE5\x90\xA6), tab-separated, UTF-8, one row a\n"
    "line. In names, a tab, line feed and carriage return are written as \\t, \\n and\n"
    "\\r and a backslash as \\\\, so that every row stays one line of seven fields (the\n"
    "window shows names as they are).\n"
    "Descriptors are read by their content: property lists (cocos2d, UIKit), JSON (hash,\n"
    "array, multi-texture, Aseprite, Paper2D, Godot, Egret2D), XML atlases (Starling,\n"
    "generic), libGDX / Spine atlases, Unity .tpsheet and CSS sprite sheets. Given a\n"
    "sheet NAME.png, its descriptor is NAME.plist, else the first of NAME.json, .xml,\n"
    ".atlas, .tpsheet, .tpset, .paper2dsprites, .css that reads, else a descriptor in\n"
    "its folder that names it; of a descriptor of several pages, the sheet's page is\n"
    "listed. Given a descriptor, its first page is listed, its image beside it.\n"
    "  --all    the records as read by line position in the packing tool's layout,\n"
    "           the one after the sprites included\n"
    "  --image SHEET.png\n"
    "           the sheet: of a descriptor of several pages, the page of that image is\n"
    "           listed (else the first); --json takes its size from it\n"
    "  --json   print one JSON document instead: every field of every frame of every\n"
    "           page (name, x, y, w, h, rotated, trim when stated, aliases, page and its\n"
    "           image, sequence, duration), the reader and format that read the\n"
    "           descriptor, its pages and frame tags, and the sheet's size from the\n"
    "           header of its PNG (\"sheet\": null when there is none)\n"
    "  --check  print one line per problem: frames reaching outside the sheet (its size\n"
    "           from the PNG), overlapping frames, duplicate or empty names, frames\n"
    "           without pixels, trimmed rectangles outside their source size, aliases\n"
    "           that are another frame's name.\n"
    "  --help   print this text\n"
    "  --version\n"
    "           print the program's name and version\n"
    "Exit status: 0 done (--check: no problem found); 1 the descriptor cannot be read\n"
    "or is none (--check: or a problem was found); 2 wrong usage.\n";

// Writes by the string's size, not up to a NUL, so a zero byte inside a name does not cut the
// output short.
void Write(FILE* stream, const std::string& text)
{
    fwrite(text.data(), 1, text.size(), stream);
}

// Returns the exit status, so that a caller can report and leave in one statement. Message and
// usage go to standard error, which keeps piped output free of them.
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
    // A member of a parameter is not moved implicitly on return; without std::move the whole
    // descriptor with its sprites would be copied.
    return std::move(read.descriptor);
}

// Flushing here brings out a write error, such as a full disk, while the exit status can still
// change: a failed flush turns any status into 1.
int Finish(const std::string& out, int status)
{
    Write(stdout, out);
    return fflush(stdout) == 0 ? status : 1;
}

// The descriptor and sheet for `path`: given a sheet, its descriptor (descriptor/
// sheetfiles.h) and the page it is; given a descriptor, itself and its first page's
// image. `image` (--image) picks the page of that image instead (else the first).
// On failure says why on standard error.
std::optional<SheetFiles> Find(const CString& path, const CString* image)
{
    SheetFiles found = IsPngPath(path) ? FindForSheet(path) : FindForDescriptor(path);
    // Only these two statuses end the search. Any other goes on with the descriptor that was read,
    // even when its image was not found.
    if (found.status == SheetFiles::NoDescriptor || found.status == SheetFiles::Unreadable) {
        Write(stderr, "lumbrack-list: " + found.reason + "\n");
        return std::nullopt;
    }
    if (image) {
        // A negative page means that no page has this image: page 0 is taken, yet imagePath still
        // becomes the image given, so --json measures that file.
        const int page = PageOfImage(found.read.descriptor, EncodeUtf8(*image));
        found.page = page < 0 ? 0 : page;
        found.imagePath = *image;
    }
    return found;
}

int List(const CString& path, bool all, const CString* image, bool json)
{
    std::optional<Descriptor> descriptor;
    // These two paths are what --all works with, as its branch does not call Find; the other
    // branch replaces them with what Find returns.
    CString descriptorPath = path;
    CString pngPath = image ? *image : WithExtension(path, L".png");
    if (all) {
        PrepareHeapForFile(path);
        descriptor = Take(ReadByLinePosition(path));
    } else {
        // The heap must be prepared before Find reads the descriptor. Given a sheet, the
        // descriptor is not known yet, so the size of the .plist, the first candidate, is used.
        PrepareHeapForFile(IsPngPath(path) ? WithExtension(path, L".plist") : path);
        std::optional<SheetFiles> found = Find(path, image);
        if (!found) return 1;
        descriptorPath = found->descriptorPath;
        if (found->status == SheetFiles::Found || !image) pngPath = found->imagePath;
        // Moves the descriptor out of `found`; after this only found->page may be read from it.
        descriptor = std::move(found->read.descriptor);
        // The rows are those of one page; the JSON document lists every page.
        if (!json && descriptor->pages.size() > 1) KeepPage(*descriptor, found->page);
    }
    // Only the --all branch can get here empty, and Take has already said why.
    if (!descriptor) return 1;
    std::string out;
    if (!json) {
        // `all` matters twice: it chose the reader above, and here it keeps the record after the
        // sprites in the rows.
        AppendRows(out, *descriptor, all);
        return Finish(out, 0);
    }
    // Reached only for JSON, as the plain rows need no sheet size and have already returned.
    const PngSize png = ReadPngSize(pngPath);
    std::optional<ListedSheet> sheet;
    // On any status but Read, `sheet` stays empty and is printed as null. A file that is not a PNG
    // also gets a warning, but the exit status stays 0.
    if (png.status == PngSize::Read) sheet = ListedSheet{EncodeUtf8(pngPath), png.w, png.h};
    if (png.status == PngSize::NotPng)
        Write(stderr, "lumbrack-list: not a PNG: " + EncodeUtf8(pngPath) + "\n");
    AppendDescriptorJson(out, EncodeUtf8(descriptorPath), *descriptor, all, sheet);
    return Finish(out, 0);
}

int Check(const CString& path)
{
    // Given a sheet, its descriptor as the window finds it; given a descriptor, its
    // first page's image. The page checked is the sheet's.
    const bool givenPng = IsPngPath(path);
    // As in List, this has to come before Find, with the .plist standing in for a descriptor not
    // yet found.
    PrepareHeapForFile(givenPng ? WithExtension(path, L".plist") : path);
    std::optional<SheetFiles> found = Find(path, nullptr);
    if (!found) return 1;
    const CString pngPath = givenPng ? path : found->imagePath;
    std::optional<Descriptor> descriptor = std::move(found->read.descriptor);
    if (descriptor->pages.size() > 1) KeepPage(*descriptor, found->page);

    std::string out;
    std::optional<SheetSize> size;
    const PngSize png = ReadPngSize(pngPath);
    if (png.status == PngSize::Read) {
        size = SheetSize{png.w, png.h};
    } else if (png.status == PngSize::NotPng || givenPng) {
        // A file that is not a PNG, or a given sheet that cannot be read, counts as a problem: its
        // line goes into `out` and makes the exit status 1. AppendJsonString quotes the path, so a
        // line feed in it cannot split the line.
        out += "sheet ";
        AppendJsonString(out, EncodeUtf8(pngPath));
        out += png.status == PngSize::NotPng ? ": not a PNG\n" : ": cannot be read\n";
    } else {
        // A descriptor whose image is absent can still be checked, so this is a note on standard
        // error and leaves the exit status alone.
        Write(stderr, "lumbrack-list: no sheet " + EncodeUtf8(pngPath) +
                          ": frames are checked against its left and top edges only\n");
    }
    const SheetCheck check = CheckSheet(*descriptor, size);
    AppendProblemLines(out, *descriptor, check, size);
    // `out` holds problem lines and nothing else, so whether it is empty decides the status.
    return Finish(out, out.empty() ? 0 : 1);
}

// Reads the arguments in one pass, then tests the combinations, so the order of options does not
// matter. `image` and `descriptor` point into argv, which must outlive the call.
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
        // Acts as soon as it is met: `--help --bad` prints the help and returns 0, while `--bad
        // --help` is a usage error.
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
            // Takes the next argument without looking at it, so a sheet whose name begins with a
            // dash is accepted here.
            image = &argv[++i];
        } else if (!optionsEnd && arg == L"--") {
            // From here on every argument is a path: `-- -x.png` lists the file -x.png, and a
            // second `--` would itself be taken as the path.
            optionsEnd = true;
        } else if (!optionsEnd && arg.GetLength() > 1 && arg[0] == L'-') {
            // A lone "-" is one character long, so it does not get here but is taken as the
            // descriptor.
            return UsageError("unknown option " + EncodeUtf8(arg));
        } else if (!descriptor) {
            descriptor = &arg;
        } else {
            return UsageError("one descriptor only");
        }
    }
    if (check && (all || json || image)) return UsageError("--check goes with no other option");
    // --all with --json is allowed: the document then includes the record after the sprites.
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
    // The vector is complete before Run takes pointers to its elements; adding to it later could
    // move them.
    for (int i = 0; i < argc; ++i) args.push_back(FromUtf8(argv[i]));
    return Run(argc, args.data());
}
#endif
