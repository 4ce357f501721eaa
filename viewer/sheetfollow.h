#pragma once
// The main window's message and timer that follow the shown sheet's files (see
// CLumbrackDlg::WatchShownSheet, sheetfollow.cpp).

#include <windows.h>

// Posted by the folder watch when the shown sheet's PNG or descriptor changed.
constexpr UINT kMsgSheetFilesChanged = WM_APP + 0x4A1;
// The one-shot timer that waits for the files to be quiet before showing again.
constexpr UINT_PTR kReshowTimer = 0x4A1;
