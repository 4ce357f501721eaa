// Identifiers of Lumbrack's resources and controls, shared by the resource script
// and the code.
#pragma once

#define IDD_ABOUTBOX  100
#define IDS_ABOUTBOX  101
#define IDD_MAIN      102
#define IDD_PROGRESS  103
#define IDD_ANIMPREVIEW 104
#define IDR_MAINFRAME 128

#define IDM_ABOUTBOX 0x0010

#define IDC_IMPORT      1000
#define IDC_SPRITE_LIST 1001
#define IDC_SHOW        1005
#define IDC_INFO        1006
#define IDC_CLEAR       1007
#define IDC_FILE_NAME   1008
#define IDC_LINK        1010

// The export's progress window.
#define IDC_PROGRESS_TEXT 1020
#define IDC_PROGRESS_BAR  1021

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The web address of the link label: the label's text in the main window template is
// "博客：" followed by this same address.
#ifndef RC_INVOKED
#define LUMBRACK_LINK_TARGET L"https://lumbrack.example.org"
#endif
