// Ids of the dialog tests' resources.
#pragma once
// Gives the dialog tests their numeric resource ids: a dialog takes a round hundred and its
// controls the numbers just above, so no two ids clash.
#define IDD_FIND 3100
#define IDC_FIND_COMBO 3101
#define IDD_DDX 3200
#define IDC_INT 3201
#define IDC_UINT 3202
#define IDC_REAL 3203
#define IDC_TEXT 3204
#define IDC_CHECK 3205
#define IDC_RADIO1 3206
#define IDC_RADIO2 3207
#define IDC_RADIO3 3208
#define IDC_COLOUR 3209
#define IDC_COLOUR_LIST 3210
#define IDC_MAX_UNDO 3211
#define IDC_GRID_SIZE 3212
#define IDC_LONG 3213
#define IDC_FACE 3214
#define IDD_CHILD 3300
#define IDC_CHILD_FIRST 3301
#define IDC_CHILD_SECOND 3302
#define IDD_OVER_PANE 3400
