// lumbrack-unpack run as a separate program: sprites back out equal to the
// images they were packed from, real sheets, hostile names, --only, --force and
// the skipping of existing files, progress lines and exit codes.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "codec/png.h"
#include "tests/support/sheetfiles.h"
#include "tests/unit/core/testfiles.h"
#include "tests/unit/tools/process.h"

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;

fs::path Unpacker()
{
#ifdef _WIN32
    return testfiles::HostPath(std::string(LUMBRACK_BINARY_DIR) + "/bin/lumbrack-unpack.exe");
#else
    return testfiles::HostPath(std::string(LUMBRACK_BINARY_DIR) + "/bin/lumbrack-unpack");
#endif
}

// A file or folder of the packed fixtures by its UTF-8 name.
fs::path Packed(const std::string& name)
{
    return testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/packed") /
           fs::u8path(name);
}

// Copies sheet and descriptor into folder as <base>.png and <base>.<descriptor's
// extension>, as a sheet and its descriptor lie side by side. Returns the sheet.
fs::path Stage(const fs::path& folder, const fs::path& sheet, const fs::path& descriptor,
               const std::string& base = "sheet")
{
    // Does no harm when the folder exists already, as when a test passes its temporary folder
    // itself.
    fs::create_directories(folder);
    const fs::path png = folder / fs::u8path(base + ".png");
    fs::copy_file(RequireFixture(sheet), png);
    // The descriptor takes the base name of the sheet and keeps its own extension:
    // sheet-format2.plist becomes sheet.plist beside sheet.png. This lets a test hand the tool
    // nothing but the sheet.
    fs::copy_file(RequireFixture(descriptor), folder / fs::u8path(base + descriptor.extension().u8string()));
    return png;
}

// Empty when the images are alike: the same size, the same alpha everywhere and
// the same colour where alpha is not 0 (a packer may change the colour of
// invisible pixels); else where they differ first.
std::string Difference(const Image& got, const Image& want)
{
    // The sizes must be settled first: the loops below run over the size of got and index want
    // with the same coordinates.
    if (got.width != want.width || got.height != want.height)
        return std::to_string(got.width) + " x " + std::to_string(got.height) + " instead of " +
               std::to_string(want.width) + " x " + std::to_string(want.height);
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            const uint8_t* g = got.Row(y) + size_t(x) * 4;
            const uint8_t* w = want.Row(y) + size_t(x) * 4;
            // Byte 3 of a pixel is its alpha. For example, (10, 20, 30, 0) against (0, 0, 0, 0)
            // counts as alike, as both are invisible, while the same colours at alpha 255 are a
            // difference.
            if (g[3] != w[3] || (w[3] != 0 && (g[0] != w[0] || g[1] != w[1] || g[2] != w[2])))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    // Tests compare the result with "", so a failure prints the sizes or the first differing pixel
    // instead of a bare false.
    return {};
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The originals the packed sheets were made from, by name, and the path each
// unpacks to (a name without an extension gets ".png").
std::vector<std::pair<std::string, std::string>> Originals()
{
    std::vector<std::pair<std::string, std::string>> originals;
    // The root is reached from one file known to be in it: the parent of ui/button.png is ui, and
    // the parent of that is the originals folder.
    const fs::path root = RequireFixture(Packed("originals/ui/button.png")).parent_path().parent_path();
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string name = fs::relative(e.path(), root).generic_u8string();
        // The first of the pair finds the original on disk, the second the unpacked file. An
        // original called icons/heart gives the pair icons/heart and icons/heart.png.
        originals.emplace_back(name, e.path().has_extension() ? name : name + ".png");
    }
    return originals;
}

TEST(Unpacker, PackedSheetsGiveBackTheirOriginalsInEveryForm)
{
    PngSession session;
    const auto originals = Originals();
    // Without this check a folder with too few originals would make the comparisons below pass
    // while checking little or nothing.
    ASSERT_EQ(originals.size(), 12u);
    for (const char* descriptor :
         {"sheet-format2.plist", "sheet-format3.plist", "sheet-hash.json", "sheet-array.json"}) {
        SCOPED_TRACE(descriptor);
        // A new folder for each descriptor, so that files from one round can neither be skipped as
        // existing nor stand in for missing ones in the next.
        TempDir dir;
        // A folder of CJK characters on the way: the paths go through as text.
        const fs::path folder = dir.path() / fs::u8path("\xE7\xB2\xBE\xE7\x81\xB5");  // 精灵
        const fs::path sheet = Stage(folder, Packed("sheet.png"), Packed(descriptor));
        const ProcessResult r = RunProcess(Unpacker(), {sheet});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(Contains(r.err, "12 of 12 files written to ")) << r.err;

        const fs::path out = folder / "sheet";  // named after the sheet, beside it
        std::set<std::string> expected;
        for (const auto& [name, path] : originals) {
            // Tree lists folders with a slash at their end, so each folder on the way to a file is
            // expected as well. For ui/button.png this inserts "ui/" and then the file itself; the
            // set drops the folders that come up again.
            for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
                expected.insert(path.substr(0, slash + 1));
            expected.insert(path);
            const fs::path file = out / fs::u8path(path);
            if (!fs::exists(file)) continue;  // the tree below names it
            EXPECT_EQ(Difference(Decoded(file), Decoded(Packed("originals/" + name))), "") << name;
        }
        // The sets must match exactly, so a file or folder too many fails as well as one too few.
        EXPECT_EQ(Tree(out), expected);
    }
}

TEST(Unpacker, ADescriptorOrItsSheetOfAnyFormat)
{
    // The Starling and UIKit sheets, given as the descriptor (its image found beside
    // it by the name it writes) and as the sheet (its descriptor found by content).
    PngSession session;
    const auto originals = Originals();
    for (const char* stem : {"starling", "uikit", "xml"}) {
        // Both ways in must lead to the same twelve files. The descriptor and its image share a
        // base name, and only the path handed to the tool changes between the two rounds.
        for (bool givenDescriptor : {true, false}) {
            SCOPED_TRACE(std::string(stem) + (givenDescriptor ? " descriptor" : " sheet"));
            TempDir dir;
            const std::string ext = std::string(stem) == "uikit" ? ".plist" : ".xml";
            const fs::path descriptor = dir.path() / (std::string(stem) + ext);
            fs::copy_file(RequireFixture(Packed("exporters/" + std::string(stem) + ext)), descriptor);
            fs::copy_file(RequireFixture(Packed("exporters/" + std::string(stem) + ".png")),
                          dir.path() / (std::string(stem) + ".png"));
            const fs::path given = givenDescriptor ? descriptor : dir.path() / (std::string(stem) + ".png");
            // The output folder is given here, so where the files land does not depend on which of
            // the two was handed over.
            const ProcessResult r = RunProcess(Unpacker(), {given, dir.path() / "out"});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(Contains(r.err, "12 of 12 files written to ")) << r.err;
            for (const auto& [name, path] : originals)
                EXPECT_EQ(Difference(Decoded(dir.path() / "out" / fs::u8path(path)),
                                     Decoded(Packed("originals/" + name))),
                          "")
                    << name;
        }
    }
}

TEST(Unpacker, EveryPageOfADescriptorEachImageDecodedOnce)
{
    // The multi-texture file given: both pages written, into a folder named after it.
    PngSession session;
    TempDir dir;
    for (const char* f : {"multi.json", "multi-0.png", "multi-1.png"})
        fs::copy_file(RequireFixture(Packed(f)), dir.path() / f);
    const ProcessResult r = RunProcess(Unpacker(), {dir.path() / "multi.json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "8 of 8 files written to ")) << r.err;
    const auto originals = Originals();
    // Only some of the twelve originals are on these pages and the loop passes over those that
    // were not written. The count makes sure that all eight were compared and that the loop did
    // not pass by skipping them.
    int found = 0;
    for (const auto& [name, path] : originals) {
        const fs::path file = dir.path() / "multi" / fs::u8path(path);
        if (!fs::exists(file)) continue;
        ++found;
        EXPECT_EQ(Difference(Decoded(file), Decoded(Packed("originals/" + name))), "") << name;
    }
    EXPECT_EQ(found, 8);

    // Given one page's sheet, that page alone.
    const ProcessResult one = RunProcess(Unpacker(), {dir.path() / "multi-1.png", dir.path() / "one"});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_TRUE(Contains(one.err, "4 of 4 files written to ")) << one.err;

    // A name met on two pages: the second is refused and named; a page whose image
    // is missing fails its sprites, and the other page is still written.
    TempDir clash;
    // Every frame uses the same small corner; what matters here is the names and pages, not the
    // pixels.
    const std::string frame = "\"frame\": {\"x\": 0, \"y\": 0, \"w\": 2, \"h\": 2}";
    // Three pages with four frames: "same" on c-0.png, "same" again and "other" on c-1.png, and
    // "lost" on gone.png, which is never created.
    clash.Write("c.json", "{\"textures\": [{\"image\": \"c-0.png\", \"frames\": [{\"filename\": \"same\", " + frame +
                              "}]}, {\"image\": \"c-1.png\", \"frames\": [{\"filename\": \"same\", " + frame +
                              "}, {\"filename\": \"other\", " + frame + "}]}, {\"image\": \"gone.png\", \"frames\": "
                              "[{\"filename\": \"lost\", " + frame + "}]}]}");
    fs::copy_file(RequireFixture(Packed("multi-0.png")), clash.path() / "c-0.png");
    fs::copy_file(RequireFixture(Packed("multi-1.png")), clash.path() / "c-1.png");
    const ProcessResult c = RunProcess(Unpacker(), {clash.path() / "c.json"});
    EXPECT_EQ(c.exitCode, 1);
    EXPECT_TRUE(Contains(c.err, "same")) << c.err;
    EXPECT_TRUE(Contains(c.err, "lost")) << c.err;
    EXPECT_TRUE(Contains(c.err, "gone.png")) << c.err;
    // Of the four frames the second "same" is refused and leaves the total, which makes 3. "lost"
    // stays in the total but fails with its image, which makes 2 written.
    EXPECT_TRUE(Contains(c.err, "2 of 3 files written")) << c.err;
    EXPECT_EQ(Tree(clash.path() / "c"), (std::set<std::string>{"same.png", "other.png"}));
}

TEST(Unpacker, RealSheetsOfFormatsZeroAndThreeUnpack)
{
    // The number of files each sheet must give. The sheet with aliases gives 14 too, because
    // aliases are written only when --aliases asks for them, as the second half of the test does.
    const struct {
        const char* name;
        size_t files;
    } sheets[] = {
        {"grossini", 14}, {"hero0", 5}, {"horse0", 4}, {"grossini-aliases", 14}, {"grossini-generic", 14}};
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.name);
        TempDir dir;
        const fs::path sheet = Stage(dir.path(), testfiles::Fixture(std::string(s.name) + ".png"),
                                     testfiles::Fixture(std::string(s.name) + ".plist"), s.name);
        const ProcessResult r = RunProcess(Unpacker(), {sheet, dir.path() / "out"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string count = std::to_string(s.files);
        EXPECT_TRUE(Contains(r.err, count + " of " + count + " files written")) << r.err;
        size_t files = 0;
        std::error_code ec;  // no folder (nothing written) counts no files
        // The overloads with an error code do not throw, so a run that wrote nothing shows up as a
        // wrong count and the remaining sheets are still tested.
        for (fs::recursive_directory_iterator it(dir.path() / "out", ec), end; !ec && it != end;
             it.increment(ec))
            files += it->is_regular_file();
        EXPECT_EQ(files, s.files);
    }

    // Aliases are written as copies of their frame's file.
    TempDir dir;
    const fs::path sheet = Stage(dir.path(), testfiles::Fixture("grossini-aliases.png"),
                                 testfiles::Fixture("grossini-aliases.plist"));
    const ProcessResult r = RunProcess(Unpacker(), {"--aliases", sheet});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The same sheet gave 14 files without the option; the aliases add another 14.
    EXPECT_TRUE(Contains(r.err, "28 of 28 files written")) << r.err;
    // The first, a middle and the last frame stand for all. The bytes of the files are compared,
    // not decoded pixels, as an alias must be a true copy.
    for (const char* n : {"01", "07", "14"}) {
        const std::string frame =
            testfiles::ReadAll(dir.path() / "sheet" / ("grossini_dance_" + std::string(n) + ".png"));
        // Two empty results would compare equal below, so the frame's file must be shown to hold
        // something first.
        EXPECT_FALSE(frame.empty()) << n;
        EXPECT_EQ(testfiles::ReadAll(dir.path() / "sheet" / ("dance_" + std::string(n) + ".png")), frame)
            << n;
    }
}

// A small sheet for hand-written descriptors: 8 x 8 opaque pixels.
void WriteSheet(const fs::path& path)
{
    Image sheet;
    sheet.width = sheet.height = 8;
    sheet.rgba.assign(8 * 8 * 4, 0xC0);
    WritePng(sheet, path);
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xE7 is negative and would be taken for a
        // control character by the comparison with 0x20.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20) {
            // The escape takes 6 characters and the ending null, so 8 bytes are enough.
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// A JSON hash of frames of the given names, each the sheet's 2 x 2 top-left corner.
std::string JsonOf(const std::vector<std::string>& names)
{
    // The result names no image. Tests therefore store it under the base name of its sheet, such
    // as many.json beside many.png. Names may repeat or clash, as they are written in the order
    // given without a check.
    std::string json = "{\"frames\": {";
    for (size_t i = 0; i < names.size(); ++i)
        json += (i ? ",\n" : "\n") + JsonString(names[i]) +
                ": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 2, \"h\": 2}, \"rotated\": false}";
    return json + "\n}}\n";
}

TEST(Unpacker, HostileNamesAreRefusedAndNothingLandsOutsideTheFolder)
{
    // The order of the entries matters, since of two clashing names the earlier one wins: "ok.png"
    // must come before "OK.PNG", "folder.d/x.png" before "folder.d", and "img.png" before
    // "img.png/y.png". The name of 256 letters has no extension, so ".png" is added and the
    // message speaks of 260 units. A new entry also changes the counts checked at the end of the
    // test.
    const struct {
        std::string name;     // as in the descriptor
        std::string message;  // the refusal, as standard error shows it ("" for a name written)
    } frames[] = {
        {"ok.png", ""},
        {"sub/ok2", ""},
        {"folder.d/x.png", ""},
        {"img.png", ""},
        {"", "The name is empty."},
        {"/abs.png", "The name starts with \"/\": an absolute path."},
        {"C:/evil.png", "The name starts with the drive letter \"C:\"."},
        {"../escape.png", "The name has a \"..\" part; names stay inside the output folder."},
        {"sub/../../../escape.png", "The name has a \"..\" part; names stay inside the output folder."},
        {"a\\..\\..\\escape.png", "The name holds a backslash; only \"/\" separates folders."},
        {"ctl\x01.png", "The name holds the control character U+0001."},
        {"esc\x1B[2J.png", "The name holds the control character U+001B."},
        {"what?.png", "The name holds the character ?, which file names cannot hold."},
        {"a//b.png", "The name has an empty part (two slashes in a row, or a slash at its end)."},
        {"Con.png", "The part \"Con.png\" is a Windows device name."},
        {"dots./x.png", "The part \"dots.\" ends in a dot or a space, which Windows drops."},
        {std::string(256, 'x'),
         "A part of the name is 260 UTF-16 units long; at most 255 fit in a file name."},
        {"OK.PNG",
         "The name gives the same file \"OK.PNG\" as the earlier frame \"ok.png\" (letter case is "
         "ignored)."},
        {"folder.d",
         "The name is a file \"folder.d\" where the earlier frame \"folder.d/x.png\" needs a folder."},
        {"img.png/y.png",
         "The name needs a folder \"img.png\" where the earlier frame \"img.png\" writes a file."},
    };
    std::vector<std::string> names;
    for (const auto& f : frames) names.push_back(f.name);

    TempDir dir;
    // The output would go to a/b/sheet. From there "../escape.png" would land in a/b and
    // "sub/../../../escape.png" in a, both still inside the temporary folder, where the listing at
    // the end would show them.
    const fs::path folder = dir.path() / "a" / "b";  // room for ".." to climb into, were it followed
    fs::create_directories(folder);
    WriteSheet(folder / "sheet.png");
    dir.Write("a/b/sheet.json", JsonOf(names));
    const ProcessResult r = RunProcess(Unpacker(), {folder / "sheet.png"});
    EXPECT_EQ(r.exitCode, 1);
    for (const auto& f : frames) {
        // Builds the name as the tool must print it: a byte below 0x20 appears as text like \x1B,
        // so a name cannot send escape sequences to a terminal.
        std::string shown;
        for (const char ch : f.name) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(ch));
            shown += static_cast<unsigned char>(ch) < 0x20 ? std::string(code) : std::string(1, ch);
        }
        // The whole line is compared, with the program's name in front and the line break at its
        // end, so neither a shortened message nor a raw control character would match.
        const std::string line = "lumbrack-unpack: refused \"" + shown + "\": " + f.message + "\n";
        if (f.message.empty())
            EXPECT_FALSE(Contains(r.err, "refused \"" + shown + "\"")) << r.err;
        else
            EXPECT_TRUE(Contains(r.err, line)) << line << "\nin\n" << r.err;
    }
    // The four names with an empty message are the ones written. The other 16 are refused and
    // counted on their own, not in the total.
    EXPECT_TRUE(Contains(r.err, "4 of 4 files written to ")) << r.err;
    EXPECT_TRUE(Contains(r.err, ", 16 refused\n")) << r.err;
    // The listing starts at the top of the temporary folder and not at the output folder, so
    // anything written beside or above the output would fail the comparison.
    EXPECT_EQ(Tree(dir.path()), (std::set<std::string>{"a/", "a/b/", "a/b/sheet.png", "a/b/sheet.json",
                                                       "a/b/sheet/", "a/b/sheet/ok.png", "a/b/sheet/sub/",
                                                       "a/b/sheet/sub/ok2.png", "a/b/sheet/folder.d/",
                                                       "a/b/sheet/folder.d/x.png", "a/b/sheet/img.png"}));
}

TEST(Unpacker, OnlyForceAndExistingFiles)
{
    PngSession session;
    TempDir dir;
    const fs::path sheet = Stage(dir.path(), Packed("sheet.png"), Packed("sheet-hash.json"));
    const fs::path out = dir.path() / "sheet";

    // A name that matches no sprite is named, and nothing is written.
    ProcessResult r = RunProcess(Unpacker(), {"--only", "nothing.png", sheet});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.err, "lumbrack-unpack: refused \"nothing.png\": No sprite has this name.\n"))
        << r.err;
    EXPECT_FALSE(fs::exists(out));

    // Options may stand before or after the sheet, and --only may be given more than once. Names
    // are those of the descriptor, hence "icons/heart" without an extension, though the file is
    // icons/heart.png.
    r = RunProcess(Unpacker(), {"--only", "ui/button.png", sheet, "--only", "icons/heart"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Tree(out), (std::set<std::string>{"ui/", "ui/button.png", "icons/", "icons/heart.png"}));

    // Existing files are skipped and named; the others are written all the same.
    std::ofstream(out / "ui" / "button.png", std::ios::binary | std::ios::trunc) << "mine";
    r = RunProcess(Unpacker(), {sheet});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.err,
                         "lumbrack-unpack: skipped \"ui/button.png\": The file exists already. --force "
                         "overwrites it.\n"))
        << r.err;
    // The path is added after an arrow where it differs from the name; "ui/button.png" above is
    // its own path and is shown alone.
    EXPECT_TRUE(Contains(r.err, "skipped \"icons/heart\" -> icons/heart.png: ")) << r.err;
    // Two of the twelve files exist from the --only run, which leaves ten to write.
    EXPECT_TRUE(Contains(r.err, "10 of 12 files written to ")) << r.err;
    EXPECT_TRUE(Contains(r.err, ", 2 skipped\n")) << r.err;
    EXPECT_EQ(testfiles::ReadAll(out / "ui" / "button.png"), "mine");
    EXPECT_EQ(Tree(out).size(), 12u + 5u);  // 12 files in 5 folders

    // The button holds "mine" until now, so it can only decode to the original again if --force
    // really replaced it.
    r = RunProcess(Unpacker(), {"--force", sheet});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Difference(Decoded(out / "ui" / "button.png"), Decoded(Packed("originals/ui/button.png"))), "");

    // --no-untrim: the frame as cut, without its transparent margins.
    r = RunProcess(Unpacker(), {"--no-untrim", "--only", "bar_h.png", sheet, dir.path() / "cut"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const Image cut = Decoded(dir.path() / "cut" / "bar_h.png");
    // The size of the frame as it lies in the sheet.
    EXPECT_EQ(cut.width, 34);
    EXPECT_EQ(cut.height, 4);
}

TEST(Unpacker, ProgressLinesWhenStandardErrorIsNoTerminal)
{
    std::vector<std::string> names;
    // The remainder spreads the files over the four folders set0 to set3, so f0 goes into set0 and
    // f249 into set1. The number in the file name keeps all 250 names distinct.
    for (int i = 0; i < 250; ++i) names.push_back("set" + std::to_string(i % 4) + "/f" + std::to_string(i));
    TempDir dir;
    WriteSheet(dir.path() / "many.png");
    dir.Write("many.json", JsonOf(names));
    const fs::path out = dir.path() / "out";
    const ProcessResult r = RunProcess(Unpacker(), {dir.path() / "many.png", out});
    EXPECT_EQ(r.exitCode, 0);
    // RunProcess sends standard error to a file, so the tool sees no terminal and writes plain
    // lines, one for each hundred files. The last 50 do not fill a hundred and show only in the
    // closing line. The text is compared in full, so any further output fails the test.
    EXPECT_EQ(r.err,
              "lumbrack-unpack: 100 of 250 files\nlumbrack-unpack: 200 of 250 files\n"
              "lumbrack-unpack: 250 of 250 files written to " +
                  out.u8string() + "\n");
    // 250 files and the four folders that hold them.
    EXPECT_EQ(Tree(out).size(), 250u + 4u);
}

TEST(Unpacker, UsageAndUnreadableSheets)
{
    TempDir dir;
    const fs::path sheet = Stage(dir.path(), Packed("sheet.png"), Packed("sheet-array.json"));
    // Exit code 2 means that the command line itself is wrong, 1 that it was understood but the
    // sheet could not be read. The first case runs the tool with no arguments at all.
    const struct {
        std::vector<fs::path> args;
        int exitCode;
        std::string err;  // a part of standard error
    } cases[] = {
        {{}, 2, "usage: lumbrack-unpack"},
        {{"--bogus", sheet}, 2, "unknown option --bogus"},
        {{sheet, "--only"}, 2, "--only needs a sprite name"},
        {{sheet, dir.path() / "o1", dir.path() / "o2"}, 2, "one sheet and one folder at most"},
        {{dir.path() / "noextension"}, 2, "has no extension to replace"},
        {{dir.path() / "missing.png"}, 1, "cannot open"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = RunProcess(Unpacker(), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.err;
        EXPECT_TRUE(Contains(r.err, c.err)) << r.err;
        // Errors and usage after a mistake belong on standard error; standard output stays empty
        // for whoever reads it.
        EXPECT_EQ(r.out, "");
    }
    const ProcessResult help = RunProcess(Unpacker(), {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // A search backwards from position 0 can only match at the start, so this checks that the help
    // begins with the usage line.
    EXPECT_EQ(help.out.rfind("usage: lumbrack-unpack [options] SHEET.png|DESCRIPTOR [OUTDIR]\n", 0), 0u) << help.out;

    // A descriptor without its sheet: the sheet is named.
    dir.Write("lonely.json", JsonOf({"a"}));
    // The sheet's path is given although only lonely.json exists, so the failure comes from the
    // image and not from a missing descriptor.
    const ProcessResult r = RunProcess(Unpacker(), {dir.path() / "lonely.png"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.err, "cannot read the sheet ")) << r.err;
    // Only the files set up by the test are left: none of the failed runs created an output
    // folder, not even for o1 or o2.
    EXPECT_EQ(Tree(dir.path()), (std::set<std::string>{"sheet.png", "sheet.json", "lonely.json"}));
}

}  // namespace
