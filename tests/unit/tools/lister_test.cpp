// lumbrack-list run as a separate program: its output, its errors, its exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "descriptor/descriptor.h"
#include "tests/unit/core/testfiles.h"
#include "tests/unit/plist/descriptor.h"
#include "tests/unit/tools/lister.h"
#include "tests/unit/tools/process.h"

namespace {

using testfiles::Fixture;
using testfiles::TempDir;

// Written as bytes so that the expected output is UTF-8 whatever character set the compiler
// assumes for the source.
const std::string kYes = "\xE6\x98\xAF";  // 是
const std::string kNo = "\xE5\x90\xA6";   // 否

// The cells are index, name, width, height, x, y, rotated: the size comes before the position, so
// blocks9.png is 96 x 96 at (67, 55). The two words above must be defined first, because objects
// in one source file are initialised in order.
const std::string kBlocks9ssRows = "0\tblocks9.png\t96\t96\t67\t55\t" + kNo +
                                   "\n"
                                   "1\tblocks9r.png\t96\t96\t67\t153\t" +
                                   kYes +
                                   "\n"
                                   "2\tgrossini_dance_01.png\t51\t109\t67\t2\t" +
                                   kYes +
                                   "\n"
                                   "3\tgrossini_dance_02.png\t63\t109\t2\t113\t" +
                                   kNo +
                                   "\n"
                                   "4\tgrossini_dance_03.png\t63\t109\t2\t2\t" +
                                   kNo + "\n";

TEST(Lister, PrintsTheRowsTheWindowLists)
{
    const ProcessResult r = RunProcess(Lister(), {Fixture("blocks9ss.plist")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kBlocks9ssRows);
    // A clean listing leaves the error output empty, so a script can take text there as a sign of
    // trouble.
    EXPECT_EQ(r.err, "");
}

TEST(Lister, AllAddsTheLastRecord)
{
    // The record after the five sprites, as --all shows it: an empty name, zeros for the numbers
    // and no rotation. Its index simply continues the count.
    const std::string last = "5\t\t0\t0\t0\t0\t" + kNo + "\n";
    // The option is accepted before and after the path. The vector type is written out because a
    // nested braced list alone gives the loop no type to deduce.
    for (const auto& args : {std::vector<std::filesystem::path>{"--all", Fixture("blocks9ss.plist")},
                             std::vector<std::filesystem::path>{Fixture("blocks9ss.plist"), "--all"}}) {
        const ProcessResult r = RunProcess(Lister(), args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, kBlocks9ssRows + last);
    }
}

TEST(Lister, NamesAreUtf8AndLinesEndInLf)
{
    const ProcessResult r = RunProcess(Lister(), {Fixture("hero0.plist")});
    EXPECT_EQ(r.exitCode, 0);
    // A format-0 file, read by its keys: 位图 1.png is 20 x 10 at (0, 0).
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              "0\t\xE4\xBD\x8D\xE5\x9B\xBE 1.png\t20\t10\t0\t0\t" + kNo + "\n");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 5);

    const ProcessResult crlf = RunProcess(Lister(), {Fixture("CCControlColourPickerSpriteSheet.plist")});
    EXPECT_EQ(crlf.exitCode, 0);
    EXPECT_EQ(std::count(crlf.out.begin(), crlf.out.end(), '\n'), 7);
    // On Windows a stream in text mode would write each line feed as CR LF. The search covers the
    // whole output, so a carriage return taken over from the descriptor would be found too.
    EXPECT_EQ(crlf.out.find('\r'), std::string::npos);
}

TEST(Lister, AWellFormedDescriptorWithoutFramesListsNothingAndSucceeds)
{
    TempDir dir;
    // Both texts state a frame list that is empty. The JSON one is also written as none.plist, so
    // the lister has to recognise it by its content and not by the extension.
    for (const std::string& text :
         {descriptor::Header() + descriptor::Closing(), std::string("{\"frames\": {}, \"meta\": {}}")}) {
        const ProcessResult r = RunProcess(Lister(), {dir.Write("none.plist", text)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // No rows with exit code 0 means an empty descriptor; the next test has no rows with exit
        // code 1 for a file that is none.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

TEST(Lister, AFileThatGivesNoSpriteIsNoDescriptor)
{
    TempDir dir;
    // Nothing here states a frame list: an empty file, plain text, JSON and XML without frames,
    // and the start of a binary plist. "{}" differs from the accepted JSON above by its missing
    // "frames" key.
    for (const std::string& text : {std::string(), std::string("just\nsome\ntext\n"), std::string("{}"),
                                    std::string("<?xml version=\"1.0\"?><plist><dict/></plist>"),
                                    std::string("bplist00\xd1\x01\x02")}) {
        SCOPED_TRACE(text);
        const ProcessResult r = RunProcess(Lister(), {dir.Write("few.plist", text)});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("few.plist"), std::string::npos) << r.err;
        // One line per failure, so that messages from many files stay easy to match to their file,
        // which the line names.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(Lister, NamesStayOneCell)
{
    // A tab, a backslash, and a carriage return and a line feed (written as
    // character references: XML reads a bare carriage return as a line feed) are
    // escaped in the rows.
    TempDir dir;
    // The second name holds a real backslash followed by the letter t. Its backslash must be
    // doubled, or the cell would read like an escaped tab.
    const auto file = dir.Write("tab.plist", descriptor::Plist({{"a\tb\\c&#13;d&#10;e.png", 1, 2, 3, 4, true},
                                                                {"\xE8\xA7\x92\\t", 5, 6, 7, 8, false}}));
    const ProcessResult r = RunProcess(Lister(), {file});
    EXPECT_EQ(r.exitCode, 0);
    // The frame at (1, 2) of size 3 x 4 prints as 3, 4, 1, 2. Unescaped, the tab in its name would
    // add a cell and the line feed would add a row.
    EXPECT_EQ(r.out, "0\ta\\tb\\\\c\\rd\\ne.png\t3\t4\t1\t2\t" + kYes + "\n" +
                         "1\t\xE8\xA7\x92\\\\t\t7\t8\t5\t6\t" + kNo + "\n");
}

TEST(Lister, LineFeedsInNamesStayOneCell)
{
    // Only a JSON descriptor can hold a line feed in a name.
    TempDir dir;
    // The doubled backslashes put JSON escapes into the file, and the parser turns them into real
    // CR and LF bytes. The lister must escape them again. The frame states no rotation, which
    // prints as the word for no.
    const auto file = dir.Write(
        "lf.json",
        "{\"frames\": {\"two\\nlines\\r\\n.png\": {\"frame\": {\"x\": 1, \"y\": 2, \"w\": 3, \"h\": 4}}}}");
    const ProcessResult r = RunProcess(Lister(), {file});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "0\ttwo\\nlines\\r\\n.png\t3\t4\t1\t2\t" + kNo + "\n");
}

TEST(Lister, ALargeDescriptorListsAsASmallOneDoes)
{
    // Past a megabyte the lister lays its memory out differently (large pages where
    // the system has them); the rows must not change. Every row is known: frame i
    // is 1 + i % 50 by 2 + i % 30 at (i, 2i), rotated when i is a multiple of 3.
    TempDir dir;
    std::vector<descriptor::Frame> frames;
    std::string expected;
    // For i = 3 the row is group_3/frame_3.png, 4 x 5 at (3, 6), rotated. The index in the name
    // makes each row different, so lost, repeated or swapped rows show up.
    for (int i = 0; i < 12000; ++i) {
        const std::string name = "group_" + std::to_string(i % 7) + "/frame_" + std::to_string(i) + ".png";
        frames.push_back({name, i, 2 * i, 1 + i % 50, 2 + i % 30, i % 3 == 0});
        expected += std::to_string(i) + "\t" + name + "\t" + std::to_string(1 + i % 50) + "\t" +
                    std::to_string(2 + i % 30) + "\t" + std::to_string(i) + "\t" + std::to_string(2 * i) +
                    "\t" + (i % 3 == 0 ? kYes : kNo) + "\n";
    }
    const std::string text = descriptor::Plist(frames);
    // Guards the test itself: if the plist writer became more compact, the file might fall below
    // the size at which the memory layout changes, and the test would prove nothing.
    ASSERT_GT(text.size(), size_t(3) << 20);
    const ProcessResult r = RunProcess(Lister(), {dir.Write("large.plist", text)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // A plain equality, so that a failure prints the offset of the first difference and not both
    // outputs in full. The mismatch call takes both ends, which keeps it in bounds when the
    // lengths differ.
    EXPECT_TRUE(r.out == expected)
        << "rows differ; first difference at byte "
        << std::mismatch(r.out.begin(), r.out.end(), expected.begin(), expected.end()).first - r.out.begin();
}

TEST(Lister, ADescriptorThatCannotBeOpened)
{
    TempDir dir;
    const auto missing = dir.path() / "missing.plist";
    const ProcessResult r = RunProcess(Lister(), {missing});
    // Exit code 1 stands for a descriptor that could not be listed; wrong arguments give 2, as the
    // usage test checks.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(missing.filename().string()), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(Lister, ListsADescriptorWhosePathIsLongerThan260Characters)
{
    TempDir dir;
    // The folder name and file name alone make over 350 characters, so the limit is passed
    // wherever the temporary folder is. Each name stays below the usual 255 characters for a
    // single path component.
    const auto sub = dir.path() / std::string(150, 's');
    // Creating the folder and writing the file need the any-length helpers, because plain Windows
    // calls stop at about 260 characters.
    ASSERT_TRUE(std::filesystem::create_directory(testfiles::AnyLengthPath(sub)));
    const auto file = sub / (std::string(200, 'd') + ".plist");
    ASSERT_GT(testfiles::ToCString(file).GetLength(), 260);
    ASSERT_TRUE(testfiles::WriteAnyLength(file, testfiles::ReadAll(Fixture("blocks9ss.plist"))));
    // The path is passed in its ordinary form, so the lister itself has to cope with its length.
    const ProcessResult r = RunProcess(Lister(), {file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kBlocks9ssRows);
}

TEST(Lister, UsageAndHelp)
{
    TempDir dir;
    // An empty file would end in exit code 1 if it were read, so the expected 2 shows that the
    // arguments are refused first.
    const auto file = dir.Write("a.plist", "");
    const struct {
        const char* what;
        std::vector<std::filesystem::path> args;
    } wrong[] = {
        {"no argument", {}},
        {"two descriptors", {file, file}},
        {"unknown option", {"--bogus", file}},
        {"only --all", {"--all"}},
        {"only --check", {"--check"}},
        {"--check with --json", {"--check", "--json", file}},
        {"--check with --all", {file, "--check", "--all"}},
        {"--check with --image", {"--check", "--image", "a.png", file}},
        {"--image without its sheet", {file, "--image"}},
        {"--image with --all", {"--all", "--image", "a.png", file}},
        {"unknown option after --check", {"--check", "--bogus", file}},
    };
    for (const auto& c : wrong) {
        const ProcessResult r = RunProcess(Lister(), c.args);
        EXPECT_EQ(r.exitCode, 2) << c.what;
        // The usage text for wrong arguments goes to the error output, so it never mixes with
        // rows. With --help it is the requested result and goes to standard output.
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_NE(r.err.find("usage: lumbrack-list"), std::string::npos) << c.what;
    }
    const ProcessResult help = RunProcess(Lister(), {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 can match at the very start and nowhere else, so this checks that the
    // help begins with the usage line.
    EXPECT_EQ(help.out.rfind("usage: lumbrack-list", 0), 0u) << help.out;
    EXPECT_EQ(help.out.find('\r'), std::string::npos);  // LF line ends here too
    // It says how names are escaped, and names the other two outputs.
    for (const char* said : {"\\t", "\\n", "\\r", "\\\\", "--json", "--check", "--image"})
        EXPECT_NE(help.out.find(said), std::string::npos) << said;
    EXPECT_EQ(help.err, "");
}

}  // namespace
