#pragma once
// The real sheets and descriptors of tests/fixtures/real, by file name. A missing
// fixture ends the test at once with its path: nothing waits for a sheet that
// cannot appear.

#include <filesystem>
#include <stdexcept>
#include <string>

// `path` (as the system under test spells it), after checking that it is there.
template <class Path>
Path RequireFixture(Path path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec))
        throw std::runtime_error("missing fixture: " + std::filesystem::path(path).u8string());
    return path;
}

// The build-time Unix path of fixture `name`.
inline std::string FixtureUnixPath(const std::string& name)
{
    return std::string(LUMBRACK_FIXTURES) + "/" + name;
}
