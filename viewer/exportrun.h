#pragma once
// What the sprite menu's export commands do in the main window (Windows): the
// dialogs that ask where to write, the question about files that exist, the
// progress window while every sprite is written on a thread of its own, and the
// message box that names what was refused or failed. The work itself is
// export/: the same cut, encoder and rules as lumbrack-unpack.

#include <cstddef>
#include <functional>

#include "framework/win/afxwin.h"
#include "model/sheetview.h"
#include "record/sprite.h"

// Hooks for the window tests; the program leaves them empty.
struct SpriteMenuHooks {
    // Called instead of showing the sprite menu, with the menu built and where it
    // would open (screen pixels); returns the command chosen (0: none).
    std::function<UINT(HMENU menu, POINT at)> trackMenu;
    // Called on a writing thread after each file of an export of every sprite,
    // before the progress window hears of it.
    std::function<void(size_t done, size_t total)> exportProgress;
};

// "导出PNG...": a save dialog proposing the sprite's own file name, then the sprite
// written there as lumbrack-unpack writes it (untrimmed), cut from the sheet at
// sheetPath decoded now. Returns the info line to show (empty: the person
// cancelled; nothing to say).
CString ExportSprite(CWnd* owner, const CString& sheetPath, const Sprite& sprite);

// "全部导出...": a folder dialog; one question when files exist there already
// (overwrite all, skip existing, cancel); then every row of view written under the
// folder with lumbrack-unpack's rules while a progress window shows how far it got
// and can cancel. Returns the info line to show (empty: the person cancelled
// before anything was written).
CString ExportSheet(CWnd* owner, const CString& sheetPath, const SheetView& view,
                    const SpriteMenuHooks& hooks);
