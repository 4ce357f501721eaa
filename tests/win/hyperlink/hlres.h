#pragma once
// Ids of the hyperlink test's dialog template.
#define IDD_HL_TEST        300
#define IDC_HL_LEFT        1101
#define IDC_HL_CENTER      1102
#define IDC_HL_RIGHT       1103
#define IDC_HL_CENTERIMAGE 1104
#define IDC_HL_EMPTY       1105
#define IDC_HL_CENTERBOTH  1106
