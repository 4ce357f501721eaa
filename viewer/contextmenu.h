#pragma once
// The sprite menu on the screen (Windows): for a WM_CONTEXTMENU of the main window,
// whether a menu opens, for which row and where; the popup menu built from the
// model's items (model/spritemenu.h: texts and greying); and showing it.

#include <windows.h>

#include "model/sheetview.h"
#include "model/spritemenu.h"

struct SpriteMenuPlace {
    bool show = false;  // false: not over the sheet or the list; the message goes on as usual
    int row = -1;       // the sprite the menu is for; -1: none there
    POINT at = {0, 0};  // where the menu's top-left corner goes, in screen pixels
};

// Where the main window's context menu opens. dialog: the main window; list: its
// sprite list; source and point: what WM_CONTEXTMENU carries (the window clicked,
// the pointer in screen pixels, or (-1, -1) when the keyboard asked).
//  - from the keyboard (the menu key, Shift+F10): the list's selected row, the menu
//    at that row (scrolled into view);
//  - from the list: the row under the pointer;
//  - elsewhere: the sprite under the pointer, as a click would copy it (of two, the
//    one listed last); where there is none, a menu only inside the sheet's box.
SpriteMenuPlace PlaceSpriteMenu(HWND dialog, HWND list, const SheetView& view, HWND source, POINT point);

// A popup menu holding menu's items, their ids the commands, greyed as the items
// say. The caller destroys it (CScopedMenu).
HMENU BuildSpriteMenu(const SpriteMenu& menu);

// Shows menu for owner at screen point `at` until it is chosen from or dismissed;
// returns the command chosen (0: dismissed). A click that dismissed the menu over
// owner is dropped: it closed the menu, it is no click on the sheet.
UINT TrackSpriteMenu(HWND owner, HMENU menu, POINT at);
