/*
 * Pairs sprite-sheet images with their descriptor files, in either direction. From a sheet,
 * FindForSheet tries files of the same stem and then searches the folder for a descriptor that
 * names the sheet; from a descriptor, FindForDescriptor tests the paths that ImageCandidates
 * lists. Both keep the sprites of every page and report the chosen page as an index, whereas
 * ReadSheetDescriptor reduces the sprites to one page. These three turn an exception into an "out
 * of memory" result.
 */
#include "descriptor/sheetfiles.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "descriptor/pages.h"
#include "framework/core/folderlist.h"
#include "framework/core/utf8.h"

namespace {

// Beside the sheet, after NAME.plist: in this order.
const wchar_t* const* const kBesideExtensions = kDescriptorExtensions + 1;

// Applies to file paths only: a backslash is an ordinary name character outside Windows. Image
// names taken from a descriptor are split at both slashes on every platform.
bool IsSeparator(wchar_t c)
{
#ifdef _WIN32
    return c == L'/' || c == L'\\';
#else
    return c == L'/';
#endif
}

// Where the last component starts.
int NameStart(const CString& path)
{
    int i = path.GetLength();
    while (i > 0 && !IsSeparator(path[i - 1])) --i;
    return i;
}

// The folder part, with its separator ("" for a bare name).
CString FolderOf(const CString& path)
{
    return path.Left(NameStart(path));
}

CString NameOf(const CString& path)
{
    return path.Mid(NameStart(path));
}

// The path without its extension (from the last '.' of its last component).
CString Stem(const CString& path)
{
    const int start = NameStart(path);
    // Stopping before the first character of the name keeps dots in folders and a leading dot out
    // of it: "a.b/sheet" and ".png" stay whole, while "hero.v2.png" becomes "hero.v2".
    for (int i = path.GetLength() - 1; i > start; --i)
        if (path[i] == L'.') return path.Left(i);
    return path;
}

wchar_t Lower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
}

bool EndsWithNoCase(const CString& text, const wchar_t* tail)
{
    const int n = int(wcslen(tail));
    if (text.GetLength() < n) return false;
    const wchar_t* p = text.GetString() + text.GetLength() - n;
    for (int i = 0; i < n; ++i)
        if (Lower(p[i]) != Lower(tail[i])) return false;
    return true;
}

bool IsFile(const CString& path)
{
    return IsPlainFile(path);
}

bool IsAbsolute(const std::string& image)
{
    if (!image.empty() && (image[0] == '/' || image[0] == '\\')) return true;
    // A drive path needs the slash after its colon: "C:/a.png" is absolute, but "C:a.png" is
    // treated as relative.
    return image.size() >= 3 && image[1] == ':' && (image[2] == '\\' || image[2] == '/');
}

// Its read, when a reader reads it.
bool ReadsAsDescriptor(const CString& path, DescriptorRead& read)
{
    // No image name is passed, so the sprites of every page are kept and the caller can still look
    // up which page it wants.
    read = ReadDescriptor(path);
    return read.status == DescriptorRead::Read;
}

SheetFiles FoundFor(const CString& sheetPath, const CString& descriptorPath, DescriptorRead read)
{
    SheetFiles found;
    found.status = read.status == DescriptorRead::Read ? SheetFiles::Found : SheetFiles::Unreadable;
    if (found.status == SheetFiles::Unreadable) found.reason = read.reason;
    found.descriptorPath = descriptorPath;
    found.imagePath = sheetPath;
    // A sheet that the descriptor does not name gets page 0, because a file of the same stem is
    // accepted whatever images it names.
    const int page = PageOfImage(read.descriptor, EncodeUtf8(NameOf(sheetPath)));
    found.page = page < 0 ? 0 : page;
    // The move comes last, since the status, the reason and the page are all taken from this read
    // beforehand.
    found.read = std::move(read);
    return found;
}

}  // namespace

bool HasDescriptorExtension(const CString& path)
{
    for (const wchar_t* extension : kDescriptorExtensions)
        if (EndsWithNoCase(path, extension)) return true;
    return false;
}

std::vector<CString> ImageCandidates(const CString& descriptorPath, const std::string& image)
{
    std::vector<CString> candidates;
    const CString folder = FolderOf(descriptorPath);
    if (!image.empty()) {
        const CString written = FromUtf8(image.c_str());
        // The order is the order of preference. For "d/a.json" naming "img/b.png" the candidates
        // are "d/img/b.png", "d/b.png" and "d/a.png"; an absolute image path is used as written in
        // the first place.
        candidates.push_back(IsAbsolute(image) ? written : folder + written);
        // An image name without a slash would only repeat the first candidate, and one that ends
        // in a slash has no file name to try.
        const size_t slash = image.find_last_of("/\\");
        if (slash != std::string::npos && slash + 1 < image.size())
            candidates.push_back(folder + FromUtf8(image.substr(slash + 1).c_str()));
    }
    candidates.push_back(Stem(descriptorPath) + L".png");
    return candidates;
}

SheetFiles FindForSheet(const CString& sheetPath)
{
    try {
        const CString stem = Stem(sheetPath);
        const CString plist = stem + L".plist";
        // An existing .plist settles the search even when it cannot be read: the result is then
        // Unreadable, and no other file is tried.
        if (IsFile(plist)) return FoundFor(sheetPath, plist, ReadDescriptor(plist));
        std::vector<CString> tried = {NameOf(plist)};
        DescriptorRead read;
        for (const wchar_t* const* extension = kBesideExtensions; extension != std::end(kDescriptorExtensions);
             ++extension) {
            const CString candidate = stem + *extension;
            tried.push_back(NameOf(candidate));
            // Unlike the .plist, a file here that exists but does not read is passed over, and the
            // next extension gets its turn.
            if (IsFile(candidate) && ReadsAsDescriptor(candidate, read))
                return FoundFor(sheetPath, candidate, std::move(read));
        }

        // A descriptor in the folder that names this sheet as one of its pages.
        std::vector<FolderFile> files;
        const CString folder = FolderOf(sheetPath);
        ListFolderFiles(folder, files);
        std::vector<std::pair<std::string, const FolderFile*>> candidates;
        for (const FolderFile& f : files) {
            if (!HasDescriptorExtension(f.name)) continue;
            // Names already tried are either absent or failed to read, so reading them again could
            // not help.
            if (std::find(tried.begin(), tried.end(), f.name) != tried.end()) continue;
            // The pointer refers to an element of files, which must not grow or be reordered while
            // candidates is in use.
            candidates.emplace_back(EncodeUtf8(f.name), &f);
        }
        // Sorting by the UTF-8 name makes the choice independent of the order in which the folder
        // is listed. It has to precede the cut below, or the files that survive the cut would
        // depend on that order too.
        std::sort(candidates.begin(), candidates.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        if (candidates.size() > kMaxFolderCandidates) candidates.resize(kMaxFolderCandidates);
        const std::string sheetName = EncodeUtf8(NameOf(sheetPath));
        for (const auto& c : candidates) {
            // An oversized file is skipped unread, but it has already used up one of the places
            // left by the cut.
            if (c.second->size > kMaxCandidateBytes) continue;
            const CString path = folder + c.second->name;
            // Being readable is not enough here: a descriptor of another stem must name this
            // sheet, or an unrelated one in the same folder would be taken.
            if (ReadsAsDescriptor(path, read) && PageOfImage(read.descriptor, sheetName) >= 0)
                return FoundFor(sheetPath, path, std::move(read));
        }

        SheetFiles none;
        none.imagePath = sheetPath;
        none.reason = "no descriptor beside " + EncodeUtf8(sheetPath) + ": cannot open " + EncodeUtf8(plist) +
                      ", none of .json, .xml, .atlas, .tpsheet, .tpset, .paper2dsprites, .css reads, and none "
                      "in its folder names the sheet";
        return none;
    } catch (...) {
        SheetFiles failed;
        failed.status = SheetFiles::Unreadable;
        failed.reason = "out of memory";
        return failed;
    }
}

SheetFiles FindForDescriptor(const CString& descriptorPath, int page)
{
    try {
        SheetFiles found;
        found.descriptorPath = descriptorPath;
        found.read = ReadDescriptor(descriptorPath);
        if (found.read.status != DescriptorRead::Read) {
            found.status = SheetFiles::Unreadable;
            found.reason = found.read.reason;
            return found;
        }
        const std::vector<DescriptorPage>& pages = found.read.descriptor.pages;
        // A negative or too large page falls back on 0. This holds for a descriptor without pages
        // as well, whose image name is then empty, leaving the .png of its own stem as the one
        // candidate.
        found.page = page >= 0 && size_t(page) < pages.size() ? page : 0;
        const std::string image = pages.empty() ? std::string() : pages[size_t(found.page)].image;
        for (const CString& candidate : ImageCandidates(descriptorPath, image)) {
            // Set before the test, so a NoImage result still carries the last path tried, the
            // descriptor's stem with .png.
            found.imagePath = candidate;
            if (IsFile(candidate)) {
                found.status = SheetFiles::Found;
                return found;
            }
        }
        found.status = SheetFiles::NoImage;
        found.reason = "no image of " + EncodeUtf8(descriptorPath) +
                       (image.empty() ? std::string() : " (it names " + image + ")") + " beside it";
        return found;
    } catch (...) {
        SheetFiles failed;
        failed.status = SheetFiles::Unreadable;
        failed.reason = "out of memory";
        return failed;
    }
}

DescriptorRead ReadSheetDescriptor(const CString& plistPath, const CString& pngName)
{
    try {
        if (IsFile(plistPath)) {
            // Passing the image name makes ReadDescriptor itself drop the sprites of other pages.
            DescriptorRead read = ReadDescriptor(plistPath, EncodeUtf8(pngName));
            read.path = plistPath;
            return read;
        }
        // The sheet is looked for in the folder of plistPath; from here on the stem of pngName,
        // not that of plistPath, decides which files are tried.
        SheetFiles files = FindForSheet(FolderOf(plistPath) + pngName);
        if (files.status == SheetFiles::NoDescriptor) {
            DescriptorRead none;
            none.status = DescriptorRead::CannotOpen;
            none.reason = files.reason;
            return none;
        }
        DescriptorRead read = std::move(files.read);
        // FindForSheet leaves the sprites of all pages in place, so they are reduced here to match
        // what the direct read above returns.
        if (read.status == DescriptorRead::Read) KeepPage(read.descriptor, files.page);
        read.path = files.descriptorPath;
        return read;
    } catch (...) {
        DescriptorRead failed;
        failed.status = DescriptorRead::Failed;
        failed.reason = "out of memory";
        return failed;
    }
}
