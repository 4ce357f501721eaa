/*
 * Searches the tables of an object's class and then those of its base classes, so a derived entry
 * hides a base entry for the same message; OnCmdMsg does this lookup for commands and runs the
 * handler it finds.
 */
#include "framework/win/msgmap.h"

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root table holds the terminator alone and its map has no base, which ends the walk in
    // FindMessageEntry.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

static bool EntryMatches(const AFX_MSGMAP_ENTRY& e, UINT message, UINT code, UINT id)
{
    if (e.nMessage != message) return false;
    UINT base = message >= LUMBRACK_WM_REFLECT_BASE ? message - LUMBRACK_WM_REFLECT_BASE : message;
    if (base == WM_COMMAND && message == WM_COMMAND) {
        // An ON_COMMAND entry takes code 0 and code 1, but not EN_CHANGE (0x0300), even from a
        // control with the same id.
        bool codeOk = e.nCode == LUMBRACK_CODE_COMMAND ? (code == 0 || code == 1) : e.nCode == code;
        return codeOk && id >= e.nID && id <= e.nLastID;
    }
    if (message == WM_NOTIFY) return e.nCode == code && id >= e.nID && id <= e.nLastID;
    if (message == LUMBRACK_WM_REFLECT_BASE + WM_COMMAND) return e.nCode == code;
    return true;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn != nullptr; ++e) {
            if (EntryMatches(*e, message, code, id)) return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, code, id);
    if (!e) return FALSE;
    LRESULT r = e->pfn(this, wParam, lParam);
    if (pResult) *pResult = r;
    return TRUE;
}
