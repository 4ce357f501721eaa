/*
 * Puts files in place by writing a temporary neighbour and renaming it to the target name. For an
 * OutputFolder, Prepare comes first: it makes the chain of folders through the recursive
 * EnsureFolder and reports what already lies at the path; Place then does the writing. The outcome
 * for each folder is kept in m_folders for the life of the object. WriteFileReplacing uses the
 * same write and rename without any folder handling.
 */
#include "export/outfolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& text)
{
    return "\"" + text + "\"";
}

// "a/b/c.png" gives "a/b"; "c.png" gives "", which stands for the output folder itself.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

fs::path Join(const fs::path& dir, const std::string& relative)
{
    // Appending an empty path would add a trailing separator, so dir is returned as it is.
    return relative.empty() ? dir : dir / fs::u8path(relative);
}

uint64_t RandomBase()
{
    std::random_device random;
    return uint64_t(random()) << 32 | random();
}

bool WriteNewFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error)
{
#ifdef _WIN32
    FILE* f = _wfopen(path.c_str(), L"wb");
#else
    FILE* f = std::fopen(path.c_str(), "wb");
#endif
    if (!f) {
        error = std::string("The file cannot be made: ") + std::strerror(errno) + ".";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Saved at once, since fclose may change errno.
    const int savedErrno = errno;
    // Buffered bytes may reach the disk only at fclose, so its result counts as well. It stands
    // first in the condition so that the file is closed even after a failed write.
    if (std::fclose(f) != 0 || !written) {
        error =
            std::string("The file cannot be written: ") + std::strerror(written ? errno : savedErrno) + ".";
        std::error_code ignored;
        fs::remove(path, ignored);
        return false;
    }
    return true;
}

bool PlaceAt(const fs::path& target, const std::string& tempName, const std::vector<uint8_t>& bytes,
             std::string& error)
{
    // The same folder means the same file system, which a rename needs.
    const fs::path temp = target.parent_path() / tempName;
    if (!WriteNewFile(temp, bytes, error)) return false;
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "The file cannot be put in place: " + ec.message() + ".";
        return false;
    }
    return true;
}

std::string TempName(uint64_t base, size_t counter)
{
    char temp[64];
    std::snprintf(temp, sizeof temp, ".lumbrack-anim-%016llx-%zu.tmp", (unsigned long long)base, counter);
    return temp;
}

}  // namespace

OutputFolder::OutputFolder(fs::path dir) : m_dir(std::move(dir)), m_tempBase(RandomBase()) {}

bool OutputFolder::Prepare(const std::string& path, bool& exists, bool& isFolder, std::string& error)
{
    exists = isFolder = false;
    if (!EnsureFolder(FolderOf(path), error)) return false;
    std::error_code ec;
    // symlink_status looks at a link itself: a dangling link still exists, and a link to a folder
    // is not reported as a folder.
    const fs::file_status st = fs::symlink_status(Join(m_dir, path), ec);
    exists = fs::exists(st);
    isFolder = fs::is_directory(st);
    return true;
}

bool OutputFolder::Place(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    return PlaceAt(Join(m_dir, path), TempName(m_tempBase, m_tempCounter++), bytes, error);
}

bool OutputFolder::EnsureFolder(const std::string& folder, std::string& error)
{
    // Each folder is tried once. A failure is remembered too, so a folder put right later stays
    // refused by this object.
    const auto known = m_folders.find(folder);
    if (known != m_folders.end()) {
        error = known->second;
        return error.empty();
    }
    if (folder.empty()) {
        std::error_code ec;
        fs::create_directories(m_dir, ec);
        if (!ec && !fs::is_directory(m_dir, ec))
            error = "The output folder is not a folder.";
        else if (ec)
            error = "The output folder cannot be made: " + ec.message() + ".";
    } else if (EnsureFolder(FolderOf(folder), error)) {
        // The parent is usable by now, so one level is left to make. Had the parent failed, its
        // reason would be recorded for this folder as well.
        const fs::path dir = Join(m_dir, folder);
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(dir, ec);
        if (!fs::exists(st)) {
            fs::create_directory(dir, ec);
            if (ec) error = "The folder " + Quote(folder) + " cannot be made: " + ec.message() + ".";
        } else if (fs::is_symlink(st)) {
            error = "The folder " + Quote(folder) + " is a link; nothing is written through links.";
        } else if (!fs::is_directory(st)) {
            error = "The folder " + Quote(folder) + " is a file in the output folder.";
        }
    }
    m_folders.emplace(folder, error);
    return error.empty();
}

bool WriteFileReplacing(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    // A fresh random base for each call takes the place of a running counter.
    return PlaceAt(path, TempName(RandomBase(), 0), bytes, error);
}
