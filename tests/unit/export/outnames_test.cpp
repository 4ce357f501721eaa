// Output names: hostile sprite names, the paths of good ones, and the clashes
// between frames of one unpacking.
#include "export/outnames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A device name is refused in any letter case, in any part of the path, and whatever follows its
// first dot: "Nul.tar.gz" and "ui/aux/x.png" are both refused. A space before the dot does not
// help either, as "nul .png" shows.
TEST(OutputPath, RefusesHostileNames)
{
    const std::string long255(255, 'a');
    // Where a name breaks several rules, the expected reason also fixes which one is reported: "/"
    // is absolute and not an empty part, "..\\..\\x" has a backslash and not a ".." part, and
    // "C:x.png" has a drive letter while "ab:c" has a forbidden character.
    const struct {
        // A std::string and not a char pointer, because one name holds a zero byte in the middle,
        // where a C string would end.
        std::string name;
        const char* reason;  // a piece of the message
    } cases[] = {
        {"", "empty"},
        {"/etc/passwd", "absolute"},
        {"/", "absolute"},
        {"C:x.png", "drive letter \"C:\""},
        {"z:/x", "drive letter"},
        {"ab:c", "character :"},
        {"a/b:c", "character :"},
        {"..", "\"..\" part"},
        {"../x.png", "\"..\" part"},
        {"a/../../x", "\"..\" part"},
        {"a/..", "\"..\" part"},
        {".", "\".\" part"},
        {"./x", "\".\" part"},
        {"a/./b", "\".\" part"},
        {"a//b", "empty part"},
        {"a/", "empty part"},
        {"ui\\x.png", "backslash"},
        {"..\\..\\x", "backslash"},
        {std::string("a\0b", 3), "U+0000"},
        {"a\tb", "U+0009"},
        {"a\nb", "U+000A"},
        {"x\x1f", "U+001F"},
        {"del\x7f", "U+007F"},
        {"a<b", "character <"},
        {"a>b", "character >"},
        {"say\"hi\"", "character \""},
        {"a|b", "character |"},
        {"what?", "character ?"},
        {"*.png", "character *"},
        {"con", "device name"},
        {"CON", "device name"},
        {"nul.png", "device name"},
        {"Nul.tar.gz", "device name"},
        {"ui/aux/x.png", "device name"},
        {"prn", "device name"},
        {"com1.png", "device name"},
        {"COM9", "device name"},
        {"com0", "device name"},
        {"lpt5.txt", "device name"},
        {"LPT0", "device name"},
        {"com\xc2\xb9.png", "device name"},  // superscript one
        {"lpt\xc2\xb3", "device name"},      // superscript three
        {"nul .png", "device name"},
        {"conin$", "device name"},
        {"CONOUT$.png", "device name"},
        {"name.", "ends in a dot"},
        {"name.png.", "ends in a dot"},
        {"name ", "ends in a dot or a space"},
        {"dir /x.png", "ends in a dot or a space"},
        {"dir./x.png", "ends in a dot"},
        {"...", "ends in a dot"},
        {std::string(256, 'b') + ".png", "260 UTF-16 units"},
        {long255, "259 UTF-16 units"},  // no dot: ".png" is added and makes it too long
        {std::string(256, 'd') + "/x.png", "256 UTF-16 units"},
        {"\xff", "UTF-8"},
        {"a\xc3", "UTF-8"},                 // cut-off sequence
        {"\xc0\xaf", "UTF-8"},              // overlong "/"
        {"\xe0\x80\xaf", "UTF-8"},          // overlong "/"
        {"\xed\xa0\x80.png", "UTF-8"},      // surrogate
        {"\xf4\x90\x80\x80.png", "UTF-8"},  // above U+10FFFF
        {"\x80", "UTF-8"},
    };
    for (const auto& c : cases) {
        // The marker text shows that a refused name leaves the caller's path untouched.
        std::string path = "unchanged", error;
        EXPECT_FALSE(MakeOutputPath(c.name, path, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(path, "unchanged");
    }
}

TEST(OutputPath, GivesPathsOfGoodNames)
{
    // 126 four-byte characters are 252 UTF-16 units: with "x.p" a part of 255
    // units, the most a file name holds.
    std::string wide;
    // Each character takes two UTF-16 units but four bytes. The string is 504 bytes long and still
    // accepted, so the limit is counted in units and not in bytes. With "x.p" it makes 252 + 3 =
    // 255; the "x.pn" tried at the end makes 256 and is refused.
    for (int i = 0; i < 126; ++i) wide += "\xf0\x9f\x98\x80";
    // ".png" is added only when the last part has no dot: "ui.v2/button" gets it, "frame.jpg" and
    // ".hidden" do not. The limit holds for each part, not for the whole path, so a folder of 255
    // units may still be followed by a file. Names such as "console", "com10" and "x.con" only
    // resemble device names and must pass.
    const struct {
        std::string name;
        std::string path;
    } cases[] = {
        {"button.png", "button.png"},
        {"button", "button.png"},
        {"ui/button.png", "ui/button.png"},
        {"ui/button", "ui/button.png"},
        {"ui.v2/button", "ui.v2/button.png"},
        {"a.b/c", "a.b/c.png"},
        {"frame.jpg", "frame.jpg"},
        {".hidden", ".hidden"},
        {"..a", "..a"},
        {"a..b", "a..b"},
        {" lead", " lead.png"},
        {"with space.png", "with space.png"},
        {"\xe7\xb2\xbe\xe7\x81\xb5/\xe8\x8b\xb1\xe9\x9b\x84",
         "\xe7\xb2\xbe\xe7\x81\xb5/\xe8\x8b\xb1\xe9\x9b\x84.png"},
        {"console", "console.png"},
        {"nul2.png", "nul2.png"},
        {"com10", "com10.png"},
        {"lpt", "lpt.png"},
        {"auxiliary/x", "auxiliary/x.png"},
        {"x.con", "x.con"},
        {std::string(251, 'e'), std::string(251, 'e') + ".png"},
        {std::string(255, 'f') + "/g", std::string(255, 'f') + "/g.png"},
        {wide + "x.p", wide + "x.p"},
        {"a%20b#1&2'~!", "a%20b#1&2'~!.png"},
    };
    for (const auto& c : cases) {
        std::string path, error;
        EXPECT_TRUE(MakeOutputPath(c.name, path, error)) << c.name << ": " << error;
        EXPECT_EQ(path, c.path) << c.name;
    }
    std::string path, error;
    EXPECT_FALSE(MakeOutputPath(wide + "x.pn", path, error)) << "256 UTF-16 units";
}

// Adding a fixed offset to a whole range would not do: 0xD7 lies between the capitals 0xC0 and
// 0xDE, yet it is no letter and must stay as it is.
TEST(FoldCase, FoldsCapitalsOfTheCoveredScripts)
{
    const struct {
        // The first column also holds characters that are not capitals but must fold to the same
        // letter, such as the dotless i (0x131), the long s (0x17F) and the final sigma (0x3C2).
        // The second column is the result that is expected.
        char32_t capital, small;
    } pairs[] = {
        {U'A', U'a'},   {U'Z', U'z'},   {0xC0, 0xE0},   {0xDE, 0xFE},   {0xC9, 0xE9},   {0x178, 0xFF},
        {0x100, 0x101}, {0x141, 0x142}, {0x17D, 0x17E}, {0x14A, 0x14B}, {0x176, 0x177}, {0x130, U'i'},
        {0x131, U'i'},  {0x17F, U's'},  {0xB5, 0x3BC},  {0x391, 0x3B1}, {0x3A3, 0x3C3}, {0x3C2, 0x3C3},
        {0x3A9, 0x3C9}, {0x386, 0x3AC}, {0x388, 0x3AD}, {0x38C, 0x3CC}, {0x38F, 0x3CE}, {0x3AB, 0x3CB},
        {0x3D0, 0x3B2}, {0x3F4, 0x3B8}, {0x3DA, 0x3DB}, {0x3FD, 0x37B}, {0x410, 0x430}, {0x42F, 0x44F},
        {0x401, 0x451}, {0x40F, 0x45F}, {0x460, 0x461}, {0x48A, 0x48B}, {0x4C0, 0x4CF}, {0x4C1, 0x4C2},
        {0x4D0, 0x4D1}, {0x52E, 0x52F}, {0x212A, U'k'}, {0x212B, 0xE5}, {0x1E9E, 0xDF},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(FoldCase(p.capital), FoldCase(p.small)) << std::hex << unsigned(p.capital);
        // The small letter must map to itself. Together with the check above this means that the
        // capital folds to exactly this letter, and that folding a second time changes nothing.
        EXPECT_EQ(FoldCase(p.small), p.small) << std::hex << unsigned(p.small);
    }
    // Characters that have no other case, or whose script is not covered.
    for (char32_t c :
         {char32_t(U'1'), char32_t(U'_'), char32_t(0xD7), char32_t(0xDF), char32_t(0x138), char32_t(0x3C3),
          char32_t(0x482), char32_t(0x531), char32_t(0x7CBE), char32_t(0x1F600)})
        EXPECT_EQ(FoldCase(c), c) << std::hex << unsigned(c);
}

TEST(OutputPathSet, RefusesClashesAndNamesTheEarlierFrame)
{
    // Names are compared after ".png" has been added and with case folded, so "hero" clashes with
    // "hero.png". A path cannot be both a file and a folder: "ui.png" and "ui.png/x.png" exclude
    // each other in either order, and at any depth, as "a.b/c.d/e" and "A.B/C.D" show.
    const struct {
        const char* first;
        const char* second;
        const char* reason;
    } cases[] = {
        {"Hero.png", "hero.PNG", "same file"},
        {"hero", "hero.png", "same file"},
        {"ui/a", "UI/A.png", "same file"},
        {"\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89", "same file"},  // Été, éTÉ
        {"\xce\xa3\xce\xbf\xcf\x86\xce\xb9\xce\xb1", "\xcf\x83\xce\xbf\xcf\x86\xce\xb9\xce\xb1",
         "same file"},                                                          // Σοφια
        {"\xd0\x9c\xd0\xb8\xd1\x80", "\xd0\xbc\xd0\x98\xd0\xa0", "same file"},  // Мир, мИР
        {"x\xc5\x81", "X\xc5\x82", "same file"},                                // xŁ, Xł
        {"ui.png", "ui.png/x.png", "needs a folder"},
        {"ui.png/x.png", "ui.png", "needs a folder"},
        {"a.b", "A.B/c/d", "needs a folder"},
        {"a.b/c/d", "A.B/C/D.png", "same file"},
        {"a.b/c.d/e", "A.B/C.D", "needs a folder"},
        {"a.b/c.d/e.x", "a.b/c.d/e.x/f", "needs a folder"},
    };
    for (const auto& c : cases) {
        // A new set for each case, so that a clash can only come from the first name of the same
        // pair.
        OutputPathSet set;
        std::string path, error;
        ASSERT_TRUE(set.Add(c.first, path, error)) << c.first << ": " << error;
        error.clear();
        path = "unchanged";
        EXPECT_FALSE(set.Add(c.second, path, error)) << c.first << " then " << c.second;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The message quotes the earlier frame's name as it was passed in, not the path made from
        // it: "hero" and not "hero.png".
        EXPECT_NE(error.find(std::string("earlier frame \"") + c.first + "\""), std::string::npos) << error;
        EXPECT_EQ(path, "unchanged");
    }
}

TEST(OutputPathSet, KeepsFoldersAsFirstSpelledAndForgetsRefusedNames)
{
    // One set serves the whole test, and each step relies on the names accepted before it, so the
    // order of the calls matters.
    OutputPathSet set;
    std::string path, error;
    ASSERT_TRUE(set.Add("UI/Menu/a", path, error)) << error;
    EXPECT_EQ(path, "UI/Menu/a.png");
    // The folders are already known as UI and Menu, and the path takes that spelling. The file
    // name B is new and keeps its own.
    ASSERT_TRUE(set.Add("ui/menu/B", path, error)) << error;
    EXPECT_EQ(path, "UI/Menu/B.png");
    // Known and new folders can mix in one path: "ui" becomes UI, while Other is kept as first
    // given here.
    ASSERT_TRUE(set.Add("ui/Other/c", path, error)) << error;
    EXPECT_EQ(path, "UI/Other/c.png");
    // "ui" as a file is ui.png, which clashes with no folder.
    ASSERT_TRUE(set.Add("ui", path, error)) << error;
    EXPECT_EQ(path, "ui.png");

    // A refused name takes nothing: neither its file nor its folders.
    EXPECT_FALSE(set.Add("x.d/../y", path, error));
    EXPECT_FALSE(set.Add("UI/menu/A.png", path, error));
    // The name has a dot, so no ".png" is added and the file is x.d itself. It would clash with a
    // folder x.d if the refused "x.d/../y" had left one behind.
    ASSERT_TRUE(set.Add("x.d", path, error)) << error << " (the refused name took folder x.d)";
    // The first part is a good folder name and the refusal comes from the device name in the
    // second, so Set.d must not be kept from this call.
    EXPECT_FALSE(set.Add("Set.d/nul/q", path, error));
    ASSERT_TRUE(set.Add("Set.d/q", path, error)) << error;
    EXPECT_EQ(path, "Set.d/q.png");
    ASSERT_TRUE(set.Add("set.D/r", path, error)) << error;
    EXPECT_EQ(path, "Set.d/r.png");
    EXPECT_FALSE(set.Add("set.d", path, error)) << "a file where Set.d/q needs a folder";
    // Two accepted frames need the folder by now, Set.d/q and Set.d/r; the message names the one
    // that came first.
    EXPECT_NE(error.find("earlier frame \"Set.d/q\""), std::string::npos) << error;
}

}  // namespace
