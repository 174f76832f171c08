// Resource ids of the designer shell's dialogs built with the tree views.
#pragma once

#define IDD_FIND_IN_FILES 32002
#define IDC_FIF_FIND_LABEL 1323
#define IDC_FIF_FIND 1038
#define IDC_FIF_TYPES_LABEL 1153
#define IDC_FIF_TYPES 1331
#define IDC_FIF_FOLDER_LABEL 1078
#define IDC_FIF_FOLDER 1033
#define IDC_FIF_BROWSE 1055
#define IDC_FIF_WHOLE_WORDS 1046
#define IDC_FIF_MATCH_CASE 1043
#define IDC_FIF_SUBFOLDERS 1332
#define IDC_FIF_PANE2 1064
#define IDC_FIF_REGEX 1050
#define IDC_FIF_FIND_BUTTON 1329
#define IDC_FIF_CANCEL 1330
