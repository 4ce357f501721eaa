#pragma once
// The sprite menu without the window: the context menu that a right-click on a
// row of the list or on the sheet opens (or the menu key, for the selected row),
// its items and which of them are greyed, and what the window says when an export
// ends. Portable.
//
// Items, in this order: "复制名字" (copies the sprite's name, as a click on the
// sheet does), "导出PNG..." (writes that sprite), "全部导出..." (writes every
// sprite), "播放动画" (plays the sequence the sprite belongs to, model/sequences.h,
// in a preview window). Copying needs a sprite; exporting needs a sprite on a sheet
// that is shown; playing needs a sprite of a sequence on a sheet that is shown. So
// over an empty part of the sheet or of the list every item is greyed, with no
// sheet shown (none imported, or its image could not be loaded) all but copying
// are, and on a sprite of no sequence playing is.

#include <cstddef>
#include <string>
#include <vector>

#include "export/unpack.h"
#include "framework/core/cstring.h"
#include "model/sheetview.h"

// The menu's commands; the values are its item ids (never 0, which means "none").
enum SpriteCommand : unsigned {
    kSpriteCommandNone = 0,
    kSpriteCopyName = 1,
    kSpriteExportOne = 2,
    kSpriteExportAll = 3,
    kSpritePlayAnimation = 4,
};

constexpr int kSpriteMenuItemCount = 4;

struct SpriteMenuItem {
    SpriteCommand command;
    const wchar_t* text;
    bool enabled;
};

struct SpriteMenu {
    int row = -1;       // the sprite the menu acts on; -1 when there is none
    int sequence = -1;  // the sequence "播放动画" plays (view.Sequences()); -1: none
    SpriteMenuItem items[kSpriteMenuItemCount];

    // Whether command is an item of this menu and not greyed.
    bool Enabled(unsigned command) const;
};

// The menu for row `row` of view (-1, or a row out of range: no sprite).
SpriteMenu SpriteMenuFor(const SheetView& view, int row);

// Whether client point (x, y) lies in the box the sheet is drawn into (800 x 600
// pixels at (20, 50)): a right-click there opens the menu, over a sprite or not.
bool InSheetBox(int clientX, int clientY);

// The file name a save dialog proposes for a sprite: the last part of its output
// path inside an unpacking folder ("button.png" for "ui/button"); empty when its
// name is refused as an output name.
CString ProposedFileName(const std::string& spriteName);

// What an export ends with, counted from its results.
struct ExportCounts {
    size_t written = 0;
    size_t skipped = 0;
    size_t refused = 0;
    size_t failed = 0;
    size_t cancelled = 0;
};
ExportCounts CountExport(const std::vector<UnpackResult>& results);

// The info line after an export: "已导出 N 个，拒绝 M 个", then the failed and
// skipped files when there are any, and "已取消" when the export was cancelled.
CString ExportInfoLine(const ExportCounts& counts);

// The text of the message box shown when some files were refused or failed: the
// info line, then the first of those results as lumbrack-unpack prints them (at
// most maxLines; a last line says how many more there are). Empty when none was
// refused or failed.
CString ExportProblemText(const std::vector<UnpackResult>& results, size_t maxLines = 10);

// The question asked before writing over `existing` files: overwrite all (yes),
// skip existing (no) or cancel.
CString ExistingFilesQuestion(size_t existing);
