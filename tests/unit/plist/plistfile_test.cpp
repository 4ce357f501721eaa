/*
 * Checks a plist reader that picks lines by their position and not by their XML meaning. Most
 * tests build a descriptor in memory, have it parsed and compare the records with expected Rec
 * values; others drive a CPlistFile directly through SetPath, Parse and Reset to see which state
 * survives. The reader keeps a path, the picked lines, the record list, a file and an open flag.
 * Parse adds to the records, so a reader used twice needs Reset in between to start afresh.
 */
#include "plist/plistfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/core/testfiles.h"
#include "tests/unit/plist/descriptor.h"
#include "tests/unit/plist/plisttest.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#endif

namespace {

using descriptor::Frame;
using descriptor::Style;
using testfiles::TempDir;
using testfiles::ToCString;

// These frames and the records kA, kB and kC below belong together in the same order; a change to
// one needs the same change to the other.
const std::vector<Frame> kFrames = {
    {"a.png", 104, 2, 30, 40, true},
    {"b.png", 0, 0, 1, 1, false},
    {"folder/c.png", 2000, 1024, 512, 256, true},
};

const Rec kA{L"a.png", 104, 2, 30, 40, true};
const Rec kB{L"b.png", 0, 0, 1, 1, false};
const Rec kC{L"folder/c.png", 2000, 1024, 512, 256, true};

// `count` lines "Lk", each indented with a tab, ended by LF.
std::string NumberedLines(int count)
{
    // Each line carries its own number, so a picked line tells where in the file it came from.
    std::string text;
    for (int k = 1; k <= count; ++k) text += "\tL" + std::to_string(k) + "\n";
    return text;
}

TEST(CPlistFile, ConstructedEmpty)
{
    CPlistFile plist;
    EXPECT_TRUE(plist.m_strPath.IsEmpty());
    EXPECT_EQ(plist.m_lines.GetSize(), 0);
    EXPECT_EQ(plist.m_cfgList.GetCount(), 0);
    EXPECT_FALSE(plist.m_file.IsOpen());
    plist.SetPath(CString(L"x.plist"));
    EXPECT_EQ(plist.m_strPath.str(), L"x.plist");
}

// The extra record comes from the closing section. Its "</dict>" is too short to hold a name, its
// "format" key has no numbers, and its "size" key is no rotation word, so the flag before it stays
// in force.
TEST(CPlistFile, PacksOneRecordPerFrameAndAPseudoRecord)
{
    const std::vector<Rec> expected = {kA, kB, kC, {L"", 0, 0, 0, 0, true}};
    EXPECT_EQ(ParseBytes(descriptor::Plist(kFrames)), expected);
    // The pseudo-record takes the rotation flag of the last sprite.
    const std::vector<Frame> upright = {kFrames[0], kFrames[1]};
    EXPECT_EQ(ParseBytes(descriptor::Plist(upright)), (std::vector<Rec>{kA, kB, {L"", 0, 0, 0, 0, false}}));
}

// Tries each length from 0 to 60 lines, so the ends of four whole blocks and the lines just before
// and after them are covered.
TEST(CPlistFile, PicksLines7And10And14OfEvery13)
{
    testfiles::TempDir dir;
    for (int lines = 0; lines <= 60; ++lines) {
        CPlistFile plist;
        plist.SetPath(ToCString(dir.Write("n.plist", NumberedLines(lines))));
        ASSERT_TRUE(plist.Parse());
        EXPECT_EQ(plist.m_bOpened, TRUE);
        std::vector<std::wstring> picked;
        for (int k = 1; k <= lines; ++k)
            if (k >= 7 && (k % 13 == 7 || k % 13 == 10 || k % 13 == 1))
                picked.push_back(L"\tL" + std::to_wstring(k));
        EXPECT_EQ(Lines(plist), picked) << lines << " lines";  // stored untrimmed
        const int records = lines >= 1 ? (lines - 1) / 13 : 0;
        EXPECT_EQ(plist.m_cfgList.GetCount(), records) << lines << " lines";
    }
}

TEST(CPlistFile, FourteenLinesGiveOneRecordFromLines7And10And14)
{
    std::string text = NumberedLines(6);
    text += "  <key>seven.png</key>\n8\n9\n\t<string>{{1,2},{3,4}}</string>\n11\n12\n13\n  <true/>\n";
    EXPECT_EQ(ParseBytes(text), (std::vector<Rec>{{L"seven.png", 1, 2, 3, 4, true}}));
    EXPECT_TRUE(ParseBytes(NumberedLines(13)).empty());
    EXPECT_TRUE(ParseBytes("").empty());
}

TEST(CPlistFile, LineEndsAndIndentation)
{
    const std::vector<Rec> expected = ParseBytes(descriptor::Plist(kFrames));
    // Makes sure that the comparisons below are against three frames and the pseudo-record, and
    // not between empty lists.
    ASSERT_EQ(expected.size(), 4u);
    const struct {
        const char* what;
        Style style;
    } same[] = {
        {"CR LF", {"\r\n", "    "}},
        {"tabs", {"\n", "\t"}},
        {"no indentation", {"\n", ""}},
        {"mixed white space", {"\r\n", " \t\v\f\xA0"}},
        {"deep spaces", {"\n", std::string(40, ' ')}},
    };
    for (const auto& c : same) EXPECT_EQ(ParseBytes(descriptor::Plist(kFrames, c.style)), expected) << c.what;

    // Carriage returns alone: the whole file is one line.
    EXPECT_TRUE(ParseBytes(descriptor::Plist(kFrames, {"\r", "    "})).empty());
    // A UTF-8 byte-order mark lands in line 1, which is never picked.
    EXPECT_EQ(ParseBytes("\xEF\xBB\xBF" + descriptor::Plist(kFrames)), expected);
}

TEST(CPlistFile, Utf16DescriptorGivesNoRecord)
{
    const std::string utf8 = descriptor::Plist(kFrames);
    // Byte-order mark FF FE, then each byte followed by a zero byte: UTF-16 in little-endian
    // order. Parse still succeeds, because the file can be opened and read; it just yields no
    // lines.
    std::string utf16 = "\xFF\xFE";
    for (char c : utf8) {
        utf16 += c;
        utf16 += '\0';
    }
    testfiles::TempDir dir;
    CPlistFile plist;
    plist.SetPath(ToCString(dir.Write("u16.plist", utf16)));
    EXPECT_TRUE(plist.Parse());
    EXPECT_EQ(plist.m_lines.GetSize(), 0);
    EXPECT_EQ(plist.m_cfgList.GetCount(), 0);
}

// One frame block between the header and the closing section, given line by line.
std::string OneBlock(const std::string& nameLine, const std::string& rectLine,
                     const std::string& rotationLine)
{
    return descriptor::Header() + nameLine + "\n<dict>\n<key>frame</key>\n" + rectLine +
           "\n<key>offset</key>\n<string>{0,0}</string>\n<key>rotated</key>\n" + rotationLine +
           "\n<key>sourceColorRect</key>\n<string>{{0,0},{1,1}}</string>\n<key>sourceSize</key>\n"
           "<string>{1,1}</string>\n</dict>\n" +
           descriptor::Closing();
}

// Names are cut by length: 5 characters go from the front and 6 from the back of the line, after
// its indentation is removed. One trailing space therefore leaves "a.png<", and a line of 11
// characters leaves nothing. Numbers are split at commas, stop at the first character that is no
// digit, so "4.5" gives 4, and are clamped to the range of int. In "{{2, 2}, {100, 50}}" the space
// before the inner brace turns the width into 0.
TEST(CPlistFile, CutsFieldsAndIntegersOfTheFirstRecord)
{
    const std::string rect = "<string>{{104,2},{30,40}}</string>";
    const struct {
        const char* what;
        std::string name, rect, rotation;
        Rec first;
    } cases[] = {
        {"plain", "<key>a.png</key>", rect, "<true/>", {L"a.png", 104, 2, 30, 40, true}},
        {"trailing space on the name line",
         "<key>a.png</key> ",
         rect,
         "<true/>",
         {L"a.png<", 104, 2, 30, 40, true}},
        {"trailing space on the rectangle line",
         "<key>a.png</key>",
         rect + " ",
         "<true/>",
         {L"a.png", 104, 2, 30, 40, true}},
        {"trailing space on the rotation line",
         "<key>a.png</key>",
         rect,
         "<true/> ",
         {L"a.png", 104, 2, 30, 40, false}},
        {"spaces after the commas",
         "<key>a.png</key>",
         "<string>{{2, 2}, {100, 50}}</string>",
         "<false/>",
         {L"a.png", 2, 2, 0, 50, false}},
        {"empty key", "<key></key>", rect, "<true/>", {L"", 104, 2, 30, 40, true}},
        {"name line of 11 characters", "<key>a</key", rect, "<true/>", {L"", 104, 2, 30, 40, true}},
        {"name line of 12 characters", "<key>a</key>", rect, "<true/>", {L"a", 104, 2, 30, 40, true}},
        {"entities stay literal",
         "<key>a&amp;b.png</key>",
         rect,
         "<true/>",
         {L"a&amp;b.png", 104, 2, 30, 40, true}},
        {"True is no word", "<key>a</key>", rect, "<True/>", {L"a", 104, 2, 30, 40, false}},
        {"TRUE is no word", "<key>a</key>", rect, "<TRUE/>", {L"a", 104, 2, 30, 40, false}},
        {"empty rotation line", "<key>a</key>", rect, "", {L"a", 104, 2, 30, 40, false}},
        {"signs and clamping",
         "<key>a</key>",
         "<string>{{-5,+7},{-2147483649,99999999999}}</string>",
         "<false/>",
         {L"a", -5, 7, -2147483647 - 1, 2147483647, false}},
        {"short rectangle line",
         "<key>a</key>",
         "<string>{}</string>",
         "<false/>",
         {L"a", 0, 0, 0, 0, false}},
        {"three fields", "<key>a</key>", "<string>{{7,8},{9}}</string>", "<true/>", {L"a", 7, 8, 9, 0, true}},
        {"no commas", "<key>a</key>", "<string>{{12345}}</string>", "<true/>", {L"a", 12345, 0, 0, 0, true}},
        {"words in the rectangle",
         "<key>a</key>",
         "<string>{{x1,2y},{z3,4.5}}</string>",
         "<true/>",
         {L"a", 0, 2, 0, 4, true}},
        {"indented by no-break spaces",
         "\xA0\xA0<key>a</key>",
         "\xA0" + rect,
         "\xA0<true/>",
         {L"a", 104, 2, 30, 40, true}},
    };
    for (const auto& c : cases) {
        const std::vector<Rec> records = ParseBytes(OneBlock(c.name, c.rect, c.rotation));
        // The second record is the pseudo-record; its flag depends on the case, so only the first
        // is compared.
        ASSERT_EQ(records.size(), 2u) << c.what;
        EXPECT_EQ(records[0], c.first) << c.what;
    }
}

TEST(CPlistFile, UnknownRotationWordKeepsThePreviousFlag)
{
    std::vector<Frame> frames = {{"a", 1, 1, 1, 1, true}, {"b", 2, 2, 2, 2, false}, {"c", 3, 3, 3, 3, false}};
    // The first frame is rotated, so the first "<false/>" in the text belongs to the second frame.
    std::string text = descriptor::Plist(frames);
    // Turn the second frame's <false/> into <yes/>: it keeps the first frame's true.
    const size_t at = text.find("<false/>");
    text.replace(at, 8, "<yes/>");
    const std::vector<Rec> records = ParseBytes(text);
    ASSERT_EQ(records.size(), 4u);
    // The third frame has a known word again, which ends the carried-over true.
    EXPECT_TRUE(records[1].rotated);
    EXPECT_FALSE(records[2].rotated);
}

TEST(CPlistFile, NamesInUtf8AreDecoded)
{
    const std::string rect = "<string>{{1,2},{3,4}}</string>";
    // U+1F600 takes two units, D83D and DE00, where wchar_t has 16 bits, and a single one where it
    // is wider.
    std::wstring emoji = sizeof(wchar_t) == 2 ? std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}
                                              : std::wstring(1, wchar_t(0x1F600));
    // A name is decoded as a whole or not at all. If any sequence in it is invalid, each byte
    // becomes the character with the same number, so the good three bytes before a stray E9 stay
    // undecoded too.
    const struct {
        const char* what;
        std::string bytes;
        std::wstring name;
    } cases[] = {
        {"Chinese", "\xE4\xBD\x8D\xE5\x9B\xBE 8.png", L"\u4F4D\u56FE 8.png"},
        {"two-byte", "caf\xC3\xA9.png", L"caf\u00E9.png"},
        {"four-byte", "\xF0\x9F\x98\x80.png", emoji + L".png"},
        {"Latin-1 byte stays", "caf\xE9.png", L"caf\u00E9.png"},
        {"lone continuation stays", "a\x80.png", L"a\u0080.png"},
        {"overlong stays", "\xC0\xAF.png", L"\u00C0\u00AF.png"},
        {"surrogate stays", "\xED\xA0\x80", L"\u00ED\u00A0\u0080"},
        {"past U+10FFFF stays", "\xF4\x90\x80\x80", L"\u00F4\u0090\u0080\u0080"},
        {"truncated stays", "\xE4\xBD.png", L"\u00E4\u00BD.png"},
        {"one bad sequence keeps all bytes", "\xE4\xBD\x8D\xE9", L"\u00E4\u00BD\u008D\u00E9"},
        {"ASCII", "plain.png", L"plain.png"},
    };
    for (const auto& c : cases) {
        const std::vector<Rec> records = ParseBytes(OneBlock("<key>" + c.bytes + "</key>", rect, "<false/>"));
        ASSERT_EQ(records.size(), 2u) << c.what;
        EXPECT_EQ(records[0].name, c.name) << c.what;
    }
}

TEST(CPlistFile, FiveLineHeaderShiftsEveryPick)
{
    std::string text = descriptor::Plist(kFrames);
    // The length runs from the start of the DOCTYPE line through its line feed, so exactly one
    // line goes and no blank line is left behind.
    text.erase(text.find("<!DOCTYPE"), text.find('\n', text.find("<!DOCTYPE")) - text.find("<!DOCTYPE") + 1);
    const std::vector<Rec> records = ParseBytes(text);
    ASSERT_EQ(records.size(), 4u);  // 5 + 39 + 16 = 60 lines
    // Each pick now falls one line late, on "<dict>", the "offset" key and the "sourceColorRect"
    // key, which hold no name, number or rotation word. The last name pick meets the "metadata"
    // key of the closing section instead of "</dict>".
    for (size_t k = 0; k + 1 < records.size(); ++k) EXPECT_EQ(records[k], (Rec{L"", 0, 0, 0, 0, false})) << k;
    EXPECT_EQ(records.back().name, L"metadata");
}

TEST(CPlistFile, AnIncompleteLastBlockGivesNoRecord)
{
    const std::string whole =
        descriptor::Header() + descriptor::Block(kFrames[0]) + descriptor::Block(kFrames[1]);
    // Both cuts search for their end from "b.png" onward, so the first frame stays whole. The
    // second frame then has a name, or a name and a rectangle, but no rotation line to complete
    // its record.
    const std::string cutAfterName = whole.substr(0, whole.find("<dict>", whole.find("b.png")));
    const std::string cutAfterRect = whole.substr(0, whole.find("<key>offset", whole.find("b.png")));
    EXPECT_EQ(ParseBytes(cutAfterName), std::vector<Rec>{kA});
    EXPECT_EQ(ParseBytes(cutAfterRect), std::vector<Rec>{kA});
    EXPECT_EQ(ParseBytes(whole), (std::vector<Rec>{kA, kB}));
}

TEST(CPlistFile, OnlyThreeClosingLinesGiveNoPseudoRecord)
{
    std::string text = descriptor::Header();
    for (const Frame& f : kFrames) text += descriptor::Block(f);
    text += "        </dict>\n    </dict>\n</plist>\n";  // 9 + 13N lines
    EXPECT_EQ(ParseBytes(text), (std::vector<Rec>{kA, kB, kC}));
}

TEST(CPlistFile, ParseAppendsResetEmpties)
{
    TempDir dir;
    const auto file = dir.Write("s.plist", descriptor::Plist(kFrames));
    CPlistFile plist;
    plist.SetPath(ToCString(file));
    ASSERT_TRUE(plist.Parse());
    // The second walk appends its four records, while the picked lines are replaced, as the checks
    // below show.
    ASSERT_TRUE(plist.Parse());  // no Reset in between: both walks' records
    const std::vector<Rec> one = {kA, kB, kC, {L"", 0, 0, 0, 0, true}};
    std::vector<Rec> two = one;
    two.insert(two.end(), one.begin(), one.end());
    EXPECT_EQ(Records(plist), two);
    EXPECT_EQ(plist.m_lines.GetSize(), 13);  // lines of the last read only: 61 lines, 13 picked

    plist.Reset();
    EXPECT_EQ(plist.m_cfgList.GetCount(), 0);
    EXPECT_EQ(plist.m_lines.GetSize(), 0);
    EXPECT_EQ(plist.m_strPath, ToCString(file));  // path and open flag stay
    EXPECT_EQ(plist.m_bOpened, TRUE);
    plist.Reset();  // in any state
    ASSERT_TRUE(plist.Parse());
    EXPECT_EQ(Records(plist), one);
    EXPECT_FALSE(plist.m_file.IsOpen());  // closed between calls
}

// The open flag does change, to FALSE. Records and picked lines from the earlier successful Parse
// must stay as they were.
TEST(CPlistFile, AFailedOpenChangesNothingElse)
{
    TempDir dir;
    CPlistFile plist;
    plist.SetPath(ToCString(dir.Write("s.plist", descriptor::Plist(kFrames))));
    ASSERT_TRUE(plist.Parse());
    const std::vector<Rec> records = Records(plist);
    const std::vector<std::wstring> lines = Lines(plist);

    const std::filesystem::path missing = dir.path() / "missing.plist";
    // A missing file, a folder, an empty path and a relative name outside ASCII all have to fail
    // in the same way.
    for (const CString& path :
         {ToCString(missing), ToCString(dir.path()), CString(), CString(L"\u4F4D\u56FE.plist")}) {
        plist.SetPath(path);
        EXPECT_FALSE(plist.Parse());
        EXPECT_EQ(plist.m_bOpened, FALSE);
        EXPECT_EQ(Records(plist), records);
        EXPECT_EQ(Lines(plist), lines);
        EXPECT_FALSE(plist.m_file.IsOpen());
    }
}

TEST(CPlistFile, UnicodePathsOpen)
{
    TempDir dir;
    const auto file = dir.path() / std::filesystem::u8path("\xE7\xB2\xBE\xE7\x81\xB5.plist");  // 精灵.plist
    {
        // The inner scope closes the stream, so the whole text is on disk before the reader opens
        // the file.
        std::ofstream out(file, std::ios::binary);
        out << descriptor::Plist(kFrames);
    }
    EXPECT_EQ(ParseFile(file).size(), 4u);
}

TEST(CPlistFile, AReadErrorPartWayLeavesTheRecordsAndClosesTheFile)
{
    TempDir dir;
    std::vector<Frame> many;
    for (int i = 0; i < 2000; ++i) many.push_back({"f" + std::to_string(i) + ".png", i, i, 1, 1, false});
    const std::string text = descriptor::Plist(many);
    // The fault is set at byte 150000, so the text must be longer than that for the read to reach
    // it.
    ASSERT_GT(text.size(), 200000u);  // several buffers of the line reader
    CPlistFile plist;
    plist.SetPath(ToCString(dir.Write("first.plist", descriptor::Plist(kFrames))));
    ASSERT_TRUE(plist.Parse());
    const std::vector<Rec> before = Records(plist);

    plist.SetPath(ToCString(dir.Write("big.plist", text)));
    // The fault is set on the class and not on this reader. It is switched off with -1 before any
    // check, and the result is held in a variable, so that a failing check cannot leave it on for
    // later tests.
    CStdioFile::SetReadFaultOffsetForTesting(150000);
    const bool parsed = plist.Parse();
    CStdioFile::SetReadFaultOffsetForTesting(-1);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(plist.m_bOpened, TRUE);  // the open itself succeeded
    EXPECT_FALSE(plist.m_file.IsOpen());
    EXPECT_EQ(Records(plist), before);

    ASSERT_TRUE(plist.Parse());  // without the fault the same file reads whole
    // Four records from the first file, then 2000 frames and a pseudo-record from the second.
    // Nothing of the broken read was added.
    EXPECT_EQ(plist.m_cfgList.GetCount(), int(before.size()) + 2001);
}

#ifdef _WIN32
TEST(CPlistFile, AFileHeldOpenElsewhereCannotBeRead)
{
    TempDir dir;
    const auto file = dir.Write("held.plist", descriptor::Plist(kFrames));
    int fd = -1;
    // This handle only reads and denies nothing to others, so the refusal comes from how the
    // reader itself opens the file. Once the handle is closed, the same reader and path succeed.
    ASSERT_EQ(_wsopen_s(&fd, file.wstring().c_str(), _O_RDONLY, _SH_DENYNO, 0), 0);
    CPlistFile plist;
    plist.SetPath(ToCString(file));
    EXPECT_FALSE(plist.Parse());
    EXPECT_EQ(plist.m_bOpened, FALSE);
    _close(fd);
    EXPECT_TRUE(plist.Parse());
    EXPECT_EQ(plist.m_cfgList.GetCount(), 4);
}
#endif

}  // namespace
