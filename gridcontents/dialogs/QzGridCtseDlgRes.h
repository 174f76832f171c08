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
