// The sprite menu without the window: which items are greyed for which target,
// where a right-click opens it, the proposed file name, and what an export says.
#include "model/spritemenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/records.h"

namespace {

// Sets up a view in two steps, first the sheet's size and then its sprites. The list is taken by
// value and moved on into the descriptor, so callers keep their own copy and can build several
// views from it.
SheetView ViewOf(float width, float height, std::vector<Sprite> sprites)
{
    SheetView view;
    view.ShowSheet(width, height);
    Descriptor d;
    d.sprites = std::move(sprites);
    view.SetSprites(std::move(d));
    return view;
}

// Copying a name needs just a valid row, exporting needs a loaded sheet as well, and playing needs
// both of these and a row that belongs to a sequence. The table takes these conditions away one at
// a time.
TEST(SpriteMenu, ItemsAndGreyingForEachTarget)
{
    // Two sprites of no sequence, then two frames of "run".
    const std::vector<Sprite> four = {MakeSprite("a.png", 0, 0, 10, 10), MakeSprite("b.png", 5, 5, 10, 10),
                                      MakeSprite("run_1.png", 20, 0, 10, 10),
                                      MakeSprite("run_2.png", 30, 0, 10, 10)};
    const SheetView shown = ViewOf(64, 64, four);
    const SheetView unloaded = ViewOf(0, 0, four);  // the image could not be loaded; rows listed
    const SheetView empty = ViewOf(64, 64, {});     // a sheet without sprites
    const SheetView none;                           // nothing imported
    const struct {
        const char* what;
        const SheetView* view;
        int row;
        // The row the menu keeps for its commands. A row outside the list becomes -1: with four
        // sprites the last valid row is 3, so asking for row 4 gives -1 and greys all four items.
        int menuRow;
        bool copy, exportOne, exportAll, play;
    } cases[] = {
        {"a row or a sprite", &shown, 1, 1, true, true, true, false},
        {"the first row", &shown, 0, 0, true, true, true, false},
        {"a frame of a sequence", &shown, 2, 2, true, true, true, true},
        {"the last frame of a sequence", &shown, 3, 3, true, true, true, true},
        {"an empty part of the sheet", &shown, -1, -1, false, false, false, false},
        {"a row past the last", &shown, 4, -1, false, false, false, false},
        {"a sprite of a sheet not loaded", &unloaded, 0, 0, true, false, false, false},
        {"a frame of a sheet not loaded", &unloaded, 2, 2, true, false, false, false},
        {"a sheet without sprites", &empty, -1, -1, false, false, false, false},
        {"no sheet", &none, -1, -1, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SpriteMenu menu = SpriteMenuFor(*c.view, c.row);
        EXPECT_EQ(menu.row, c.menuRow);
        // This one is an ASSERT because the lines below index items 0 to 3; with another count the
        // test has to stop here.
        ASSERT_EQ(kSpriteMenuItemCount, 4);
        EXPECT_EQ(menu.items[0].command, kSpriteCopyName);
        EXPECT_STREQ(menu.items[0].text, L"复制名字");
        EXPECT_EQ(menu.items[1].command, kSpriteExportOne);
        EXPECT_STREQ(menu.items[1].text, L"导出PNG...");
        EXPECT_EQ(menu.items[2].command, kSpriteExportAll);
        EXPECT_STREQ(menu.items[2].text, L"全部导出...");
        EXPECT_EQ(menu.items[3].command, kSpritePlayAnimation);
        EXPECT_STREQ(menu.items[3].text, L"播放动画");
        EXPECT_EQ(menu.items[0].enabled, c.copy);
        EXPECT_EQ(menu.items[1].enabled, c.exportOne);
        EXPECT_EQ(menu.items[2].enabled, c.exportAll);
        EXPECT_EQ(menu.items[3].enabled, c.play);
        // Enabled looks an item up by its command, while the lines above read the same state by
        // position. Both ways must agree.
        EXPECT_EQ(menu.Enabled(kSpriteCopyName), c.copy);
        EXPECT_EQ(menu.Enabled(kSpriteExportAll), c.exportAll);
        EXPECT_EQ(menu.Enabled(kSpritePlayAnimation), c.play);
        // The sequence index is 0 or more exactly when the row can be played, and negative
        // otherwise. That is why the name is looked up only inside the condition below.
        EXPECT_EQ(menu.sequence >= 0, c.play);
        if (c.play) {
            EXPECT_EQ(c.view->Sequences()[size_t(menu.sequence)].name, "run");
        }
        // Neither the "no command" value nor a number that belongs to no item may count as
        // enabled, whatever the target is.
        EXPECT_FALSE(menu.Enabled(kSpriteCommandNone));
        EXPECT_FALSE(menu.Enabled(99));
    }
}

// The box holds its left and top edges but not its right and bottom ones: x runs from 20 to 819
// and y from 50 to 649, which makes 800 by 600 pixels. The points lie on both sides of each edge.
TEST(SpriteMenu, TheSheetBoxIsWhereTheSheetIsDrawnInto)
{
    const struct {
        int x, y;
        bool inside;
    } points[] = {
        {20, 50, true},    {819, 649, true},  {19, 50, false},  {20, 49, false},
        {820, 100, false}, {100, 650, false}, {400, 300, true}, {-1, -1, false},
    };
    for (const auto& p : points) EXPECT_EQ(InSheetBox(p.x, p.y), p.inside) << p.x << "," << p.y;
}

// Folders in a sprite's name are dropped, so "ui/button" proposes "button.png". Any dot in the
// last part counts as an extension, which is why "smoke.v2" gets nothing added. A refused name
// gives an empty proposal.
TEST(SpriteMenu, TheProposedFileNameIsTheLastPartOfTheOutputPath)
{
    const struct {
        const char* name;
        const wchar_t* file;
    } cases[] = {
        {"hero.png", L"hero.png"},
        {"ui/button", L"button.png"},  // a name without a dot gets ".png"
        {"fx/smoke.v2", L"smoke.v2"},  // one with a dot keeps it
        {"\xE7\xB2\xBE\xE7\x81\xB5.png", L"精灵.png"},
        {"a//b.png", L""},  // refused names propose nothing
        {"con.png", L""},
        {"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ProposedFileName(c.name), CString(c.file)) << c.name;
}

// Builds one outcome of an export run. Path and reason may be left out, since a written file has
// no reason and a refused one never got a path.
UnpackResult Result(UnpackResult::Kind kind, const std::string& name, const std::string& path = "",
                    const std::string& reason = "")
{
    UnpackResult r;
    r.kind = kind;
    r.name = name;
    r.path = path;
    r.reason = reason;
    return r;
}

TEST(SpriteMenu, WhatAnExportSays)
{
    const struct {
        // The numbers stand in the order written, skipped, refused, failed, cancelled. So {3, 4,
        // 1, 2, 0} reads as 3 exported, 1 refused, 2 failed and 4 skipped; the text names them in
        // another order than the struct.
        ExportCounts counts;
        const wchar_t* line;
    } lines[] = {
        {{61, 0, 0, 0, 0}, L"已导出 61 个，拒绝 0 个"},
        {{59, 0, 2, 0, 0}, L"已导出 59 个，拒绝 2 个"},
        {{3, 4, 1, 2, 0}, L"已导出 3 个，拒绝 1 个，失败 2 个，跳过 4 个"},
        {{10, 0, 0, 0, 51}, L"已导出 10 个，拒绝 0 个，已取消"},
    };
    // Written and refused are named even at 0, failed and skipped only when there are some.
    // Cancelling adds a word without its number: the 51 of the last case does not appear.
    for (const auto& l : lines) EXPECT_EQ(ExportInfoLine(l.counts), CString(l.line));

    // One result of each kind and a second refusal, so that a mixed-up counter shows. The control
    // character in the second name must come out as the four visible characters \x01 in the
    // problem text.
    const std::vector<UnpackResult> results = {
        Result(UnpackResult::Written, "a.png", "a.png"),
        Result(UnpackResult::Refused, "bad\x01name", "", "The name holds a control character."),
        Result(UnpackResult::Skipped, "b", "b.png", "The file exists already."),
        Result(UnpackResult::Failed, "ui/c", "ui/c.png", "The file cannot be made: Permission denied."),
        Result(UnpackResult::Cancelled, "d.png", "d.png", "The run was cancelled before it was written."),
        Result(UnpackResult::Refused, "e.png", "", "The frame's width is 0."),
    };
    const ExportCounts counts = CountExport(results);
    EXPECT_EQ(counts.written, 1u);
    EXPECT_EQ(counts.refused, 2u);
    EXPECT_EQ(counts.skipped, 1u);
    EXPECT_EQ(counts.failed, 1u);
    EXPECT_EQ(counts.cancelled, 1u);
    // The refused and failed ones, as lumbrack-unpack prints them; skipped and
    // cancelled ones are what was asked for.
    EXPECT_EQ(ExportProblemText(results),
              CString(L"已导出 1 个，拒绝 2 个，失败 1 个，跳过 1 个，已取消。\n"
                      L"\nrefused \"bad\\x01name\": The name holds a control character."
                      L"\nfailed \"ui/c\" -> ui/c.png: The file cannot be made: Permission denied."
                      L"\nrefused \"e.png\": The frame's width is 0."));
    // The second argument limits how many problems are spelled out. Three results are problems
    // here, so with a limit of 1 the first is printed and the last line says that 2 more remain.
    // The counts in the heading still cover the whole run.
    EXPECT_EQ(ExportProblemText(results, 1),
              CString(L"已导出 1 个，拒绝 2 个，失败 1 个，跳过 1 个，已取消。\n"
                      L"\nrefused \"bad\\x01name\": The name holds a control character."
                      L"\n……另有 2 个"));
    // Written, skipped and cancelled results alone are no problem, so the text is empty and there
    // is nothing to report.
    EXPECT_EQ(ExportProblemText({results[0], results[2], results[4]}), CString());

    // The number goes into the question, and its three answers stand for overwriting all, skipping
    // the existing files and not exporting.
    EXPECT_EQ(ExistingFilesQuestion(3),
              CString(L"文件夹中已有 3 个同名文件。\n\n是：全部覆盖\n否：跳过已有的文件\n取消：不导出"));
}

}  // namespace
