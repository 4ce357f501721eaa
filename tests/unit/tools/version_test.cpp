// The tools' version: --version of both, and in the Windows build the version
// block of both executables, all the project's one version.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "lumbrack_version.h"
#include "tests/unit/tools/lister.h"
#include "tests/unit/tools/process.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::filesystem::path Tool(const std::string& name)
{
#ifdef _WIN32
    return RequireFixture(testfiles::HostPath(std::string(LUMBRACK_BINARY_DIR) + "/bin/" + name + ".exe"));
#else
    return RequireFixture(testfiles::HostPath(std::string(LUMBRACK_BINARY_DIR) + "/bin/" + name));
#endif
}

const char* const kTools[] = {"lumbrack-list", "lumbrack-unpack"};

TEST(ToolVersion, VersionPrintsNameAndTheProjectVersion)
{
    // Four numbers, as a Windows version block holds them.
    ASSERT_TRUE(std::regex_match(std::string(LUMBRACK_VERSION_TEXT), std::regex(R"(\d+\.\d+\.\d+\.\d+)")))
        << LUMBRACK_VERSION_TEXT;
    // Each name is copied into a std::string, so that it can be joined with other text by + below.
    for (const std::string tool : kTools) {
        SCOPED_TRACE(tool);
        const ProcessResult r = RunProcess(Tool(tool), {"--version"});
        EXPECT_EQ(r.exitCode, 0);
        // The version macro is a string literal and merges with the literals around it. The output
        // must be this one line and nothing else.
        EXPECT_EQ(r.out, tool + " " LUMBRACK_VERSION_TEXT "\n");
        EXPECT_EQ(r.err, "");
        // The help names the option.
        const ProcessResult help = RunProcess(Tool(tool), {"--help"});
        EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    }
}

#ifdef _WIN32
// Turns each char into one wchar_t, which is right for ASCII text only. The version and the tools'
// names are ASCII.
std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// A string of the version block's first translation.
std::wstring StringValue(const std::vector<char>& block, const wchar_t* name)
{
    // Mirrors one entry of the block's translation list: the language first, then the code page,
    // 16 bits each. The order must stay, as the query returns a pointer to the raw data.
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &size) ||
        size < sizeof(Translation))
        return L"(no translation)";
    wchar_t path[128];
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage,
             name);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &size)) return L"(missing)";
    // The value points into the block, so the text is copied out. The results in brackets above
    // make a failed lookup show up in the comparison instead of reading through a null pointer.
    return std::wstring(value);
}

TEST(ToolVersion, EachExecutableCarriesTheVersionBlock)
{
    unsigned numbers[4] = {};
    ASSERT_EQ(
        sscanf(LUMBRACK_VERSION_TEXT, "%u.%u.%u.%u", &numbers[0], &numbers[1], &numbers[2], &numbers[3]), 4);
    for (const std::string tool : kTools) {
        SCOPED_TRACE(tool);
        const std::wstring path = Tool(tool).wstring();
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
        // A size of 0 means that the executable has no version data, and there would be nothing to
        // read below.
        ASSERT_GT(size, 0u) << "no version block";
        std::vector<char> block(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
        // Set by the query to a place inside block, so it is valid only as long as block is.
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT fixedSize = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
        ASSERT_GE(fixedSize, sizeof(VS_FIXEDFILEINFO));
        for (const DWORD ms : {fixed->dwFileVersionMS, fixed->dwProductVersionMS}) {
            EXPECT_EQ(HIWORD(ms), numbers[0]);
            EXPECT_EQ(LOWORD(ms), numbers[1]);
        }
        for (const DWORD ls : {fixed->dwFileVersionLS, fixed->dwProductVersionLS}) {
            EXPECT_EQ(HIWORD(ls), numbers[2]);
            EXPECT_EQ(LOWORD(ls), numbers[3]);
        }
        // The cast gives both sides the same unsigned type for the comparison.
        EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
        EXPECT_EQ(StringValue(block, L"FileVersion"), Widen(LUMBRACK_VERSION_TEXT));
        EXPECT_EQ(StringValue(block, L"ProductVersion"), Widen(LUMBRACK_VERSION_TEXT));
        EXPECT_EQ(StringValue(block, L"ProductName"), L"Lumbrack");
        EXPECT_EQ(StringValue(block, L"OriginalFilename"), Widen(tool + ".exe"));
    }
}
#endif

}  // namespace
