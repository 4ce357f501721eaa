#pragma once
// An output folder that files are written into safely, one at a time. Portable.
//  - folders are made as needed, inside the output folder only, and never through
//    a symbolic link or over a file;
//  - each file is written under a temporary name in its own folder and then
//    renamed, so no half-written file is ever left under its name.
// (The rules unpacking follows for its frames, for files written one by one.)

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class OutputFolder {
public:
    explicit OutputFolder(std::filesystem::path dir);

    // Whether something (a file, a folder, a link) is at path (an output path, "/"
    // between parts) once its folders are made; false with the reason in error
    // when they cannot be made.
    bool Prepare(const std::string& path, bool& exists, bool& isFolder, std::string& error);
    // Writes bytes to path (its folders prepared), replacing a file there. False
    // with the reason in error; nothing is left under the path then.
    bool Place(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

private:
    bool EnsureFolder(const std::string& folder, std::string& error);

    std::filesystem::path m_dir;
    uint64_t m_tempBase = 0;
    size_t m_tempCounter = 0;
    std::map<std::string, std::string> m_folders;  // folder -> why it cannot be used ("" when it can)
};

// Writes bytes as the file at path, replacing a file there: under a temporary name
// beside it first, then renamed. False with the reason in error; nothing is left
// under the path then.
bool WriteFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                        std::string& error);
