// Resource ids of the split contents editor (resource script and code).
#pragma once

#define IDD_SPLIT_CTSE 1000
#define IDC_SPLIT_LEFT_GRID 1002
#define IDC_SPLIT_RIGHT_GRID 1003
#define IDB_SPLIT_BUTTONS 1002
#define IDI_SPLIT_GROUP 1003
#define IDC_SPLIT_ADD_LEFT 1105
#define IDC_SPLIT_ADD_RIGHT 1106
#define IDC_SPLIT_DELETE_LEFT 1107
#define IDC_SPLIT_DELETE_RIGHT 1108
#define IDC_SPLIT_SAVE 3
#define IDC_SPLIT_STATIC -1
