// Resource ids of the grid contents editor's dialogs. The templates are in
// QzGridCtseDialogs.rc, which the module that links the dialogs compiles.
#pragma once

#define IDD_QZGRID_STRINGEDIT 1002
#define IDD_QZGRID_SELECTMODE 1006
#define IDD_QZGRID_PASTEMODE 1007

#define IDC_QZGRID_STRING_EDIT 1011
#define IDC_QZGRID_MODE_COLUMNS 1014
#define IDC_QZGRID_MODE_ROWS 1015
#define IDC_QZGRID_MODE_GROUP 1017
#define IDC_QZGRID_PASTE_INSERT 1018
#define IDC_QZGRID_PASTE_APPEND 1019
#define IDC_QZGRID_PASTE_PROPERTIES 1020

// The commands that ask for columns or rows.
#define ID_QZGRID_INSERT 32777
#define ID_QZGRID_DELETE 32778
#define ID_QZGRID_ADD 32779
#define ID_QZGRID_CUT 32792

// The source view's context menu and accelerators, and its commands.
#define IDR_QZGRID_SOURCE_MENU 186
#define IDR_QZGRID_SOURCE_ACCEL 1006
#define ID_QZGRID_SRC_COPY 57634
#define ID_QZGRID_SRC_CUT 57635
#define ID_QZGRID_SRC_FIND 57636
#define ID_QZGRID_SRC_PASTE 57637
#define ID_QZGRID_SRC_REPLACE 57641
#define ID_QZGRID_SRC_SELECTALL 57642
#define ID_QZGRID_SRC_UNDO 57643
#define ID_QZGRID_SRC_REDO 57644
#define ID_QZGRID_SRC_FINDNEXT 32811
#define ID_QZGRID_SRC_FINDPREV 32812
#define ID_QZGRID_SRC_GOTOLINE 32813
#define ID_QZGRID_SRC_TOGGLEBOOKMARK 32814
#define ID_QZGRID_SRC_NEXTBOOKMARK 32815
#define ID_QZGRID_SRC_PREVBOOKMARK 32816
#define ID_QZGRID_SRC_CLEARBOOKMARKS 32817
#define ID_QZGRID_SRC_FINDWORD 32880
// Ctrl+D of the accelerators: no command answers it in the source view.
#define ID_QZGRID_SRC_UNUSED 32785
