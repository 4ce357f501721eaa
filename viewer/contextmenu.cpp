#include "viewer/contextmenu.h"

#include <commctrl.h>

#include <algorithm>

SpriteMenuPlace PlaceSpriteMenu(HWND dialog, HWND list, const SheetView& view, HWND source, POINT point)
{
    SpriteMenuPlace place;
    if (point.x == -1 && point.y == -1) {
        place.show = true;
        place.row = int(::SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
        POINT at = {0, 0};
        RECT row = {LVIR_BOUNDS, 0, 0, 0};
        if (place.row >= 0) {
            ::SendMessageW(list, LVM_ENSUREVISIBLE, WPARAM(place.row), FALSE);
            if (::SendMessageW(list, LVM_GETITEMRECT, WPARAM(place.row), LPARAM(&row)))
                at = {std::max<LONG>(row.left, 0), row.bottom};
        }
        ::ClientToScreen(list, &at);
        place.at = at;
        return place;
    }
    if (source == list) {
        LVHITTESTINFO hit = {};
        hit.pt = point;
        ::ScreenToClient(list, &hit.pt);
        const int row = int(::SendMessageW(list, LVM_SUBITEMHITTEST, 0, LPARAM(&hit)));
        place.show = true;
        place.row = row >= 0 && (hit.flags & LVHT_ONITEM) ? row : -1;
        place.at = point;
        return place;
    }
    POINT client = point;
    ::ScreenToClient(dialog, &client);
    place.row = view.RowAt(client.x, client.y);
    place.show = place.row >= 0 || InSheetBox(client.x, client.y);
    place.at = point;
    return place;
}

HMENU BuildSpriteMenu(const SpriteMenu& menu)
{
    HMENU popup = ::CreatePopupMenu();
    if (!popup) return nullptr;
    for (const SpriteMenuItem& item : menu.items) {
        const UINT flags = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED);
        if (!::AppendMenuW(popup, flags, item.command, item.text)) {
            ::DestroyMenu(popup);
            return nullptr;
        }
    }
    return popup;
}

UINT TrackSpriteMenu(HWND owner, HMENU menu, POINT at)
{
    const UINT command = UINT(::TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, owner, nullptr));
    // A click outside the menu ends it; the system may leave that click queued for
    // the window under it (Wine does). Over the main window itself it would copy
    // a sprite's name: it is taken out of the queue here. Clicks on child windows
    // (the list, the buttons) stay.
    MSG msg;
    while (::PeekMessageW(&msg, owner, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE) && msg.hwnd == owner)
        ::PeekMessageW(&msg, owner, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE);
    return command;
}
