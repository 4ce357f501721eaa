#pragma once
// Shared by the tests that write sheets and read sprites back as files: a
// descriptor of given sprites, a PNG written into a (temporary) folder and read
// back, and what a folder holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "codec/png.h"
#include "record/sprite.h"
#include "tests/unit/core/testfiles.h"

// A descriptor of these sprites, as a reader by keys gives it.
inline Descriptor DescriptorOf(std::vector<Sprite> sprites)
{
    Descriptor d;
    d.reader = DescriptorReader::Json;
    d.sprites = std::move(sprites);
    return d;
}

// Writes image as a PNG file; a failure fails the test (wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop there).
inline void WritePng(const Image& image, const std::filesystem::path& path)
{
    std::string error;
    ASSERT_TRUE(EncodePng(image, testfiles::ToCString(path), error)) << path << ": " << error;
}

// The pixels of a PNG file; a failure fails the test and gives an empty image.
inline Image Decoded(const std::filesystem::path& file)
{
    Image image;
    std::string error;
    EXPECT_TRUE(DecodePng(testfiles::ToCString(file), image, error)) << file << ": " << error;
    return image;
}

// Every file and folder below root, relative, "/" between parts (folders end in "/").
inline std::set<std::string> Tree(const std::filesystem::path& root)
{
    std::set<std::string> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        const std::string rel = std::filesystem::relative(e.path(), root).generic_u8string();
        entries.insert(e.is_directory() ? rel + "/" : rel);
    }
    return entries;
}

// Every file below root (no folders), relative, "/" between parts; none when root
// does not exist (a run cancelled before its first file makes no folder).
inline std::set<std::string> Files(const std::filesystem::path& root)
{
    std::set<std::string> files;
    if (!std::filesystem::exists(root)) return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (!e.is_directory()) files.insert(std::filesystem::relative(e.path(), root).generic_u8string());
    return files;
}
