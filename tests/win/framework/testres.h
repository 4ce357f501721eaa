#pragma once
// Ids of the framework test's own dialog templates.
#define IDD_FW_TEST    200
#define IDD_FW_MISSING 299  // no template has this id
#define IDC_FW_LABEL   1010
#define IDC_FW_PLAIN   1011
#define IDC_FW_BUTTON  1005
#define IDC_FW_LIST    1001
#define IDC_FW_OTHER   1012
