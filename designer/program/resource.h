// Resource ids of the designer program Nxd320U.exe (its resource script is
// Nxd320.rc). The ids of commands are shared by the menus, the toolbars and
// the accelerators.
#pragma once

// Frame, menus and document templates.
#define IDR_MAINFRAME 128        // frame: caption string, menu, accelerators, "Main" toolbar
#define IDR_NXDTYPE 129          // forms: menu while a document is open
#define IDB_PANEICONS 130        // icons of the six docking panes
#define IDR_GLOBALTYPE 131
#define IDR_SCRIPTTYPE 132
#define IDR_OUTPUT_POPUP 142     // context menu of the output bar
#define IDR_TOOLBAR_ALIGN 152
#define IDB_ITEMIMAGES 173       // images of the component toolbox
#define IDB_TREEIMAGES 145       // images of the tree item kinds (mask red)
#define IDB_TREESCMIMAGES 217    // checked-out images of the trees (mask green)
#define IDB_BUTTONICONS 218      // the dialogs' Add and Delete button icons (mask green)
#define IDR_TOOLBAR_DEBUG 195
#define IDR_TOOLBAR_SCM 211
#define IDR_TOOLBAR_COMPONENTS 212  // bar id of the "Components" toolbar (no resource)

// Built-in start files (HTML resources).
#define IDR_HTML_CIMAIN 151      // nxd_ci_main.xml
#define IDR_HTML_OPTIONS 192     // nxd_options.xml
#define IDR_HTML_DEVICE 193      // nxd_device.xml
#define IDR_HTML_FORM 194        // nxd_form.xml
#define IDR_HTML_DBADAPTOR 195   // nxd_dbadaptor.xml
#define IDR_HTML_DESCRIPTION 154 // nxd_description.xml

// Bars shown in the docking panes (dialog templates).
#define IDD_BAR_MESSAGE 133
#define IDD_BAR_PROJECT 135
#define IDD_BAR_PROPERTY 137
#define IDC_OUTPUT_TABS 1001
#define IDC_OUTPUT_LIST 1002     // first of the four pane lists (1002..1005)

// Docking panes and their View commands.
#define ID_PANE_PROJECT 4000
#define ID_PANE_PROPERTY 4001
#define ID_PANE_OUTPUT 4002
#define ID_PANE_WATCH 4003
#define ID_PANE_VARIABLES 4004
#define ID_PANE_TOOLBOX 4005
#define IDC_TOOLBOX 106

// Commands.
#define ID_OPTIONS 32015
#define ID_RENAME 32017
#define ID_LAUNCH_VARIABLE 32019
#define ID_FIND_IN_FILES 32020
#define ID_QUICKVIEW_VARIABLE 32022
#define ID_PROJECT_MANAGER 32024
#define ID_RELOAD 32025
#define ID_LAUNCH_PROJECT 32026
#define ID_OPEN_PROJECT 32029
#define ID_TAB_ORDER 32031
#define ID_QUICK_VIEW 32032
#define ID_CLOSE_DOC 32033
#define ID_CLOSE_PROJECT 32034
#define ID_ALIGN_FIRST 32035     // Design > Align, Space, Size and Position: 32035..32050
#define ID_ALIGN_LEFT 32035
#define ID_ALIGN_RIGHT 32036
#define ID_ALIGN_TOP 32037
#define ID_ALIGN_BOTTOM 32038
#define ID_ALIGN_CENTER_VERT 32039
#define ID_ALIGN_CENTER_HORZ 32040
#define ID_SPACE_ACROSS 32041
#define ID_SPACE_DOWN 32042
#define ID_SAME_WIDTH 32043
#define ID_SAME_HEIGHT 32044
#define ID_SAME_SIZE 32045
#define ID_CENTER_VERT 32046
#define ID_CENTER_HORZ 32047
#define ID_SIZE_TO_GRID 32048
#define ID_ALIGN_TO_GRID 32049
#define ID_ALIGN_LAST 32050
#define ID_FIND_NEXT 32051
#define ID_DELETE 32052
#define ID_FIND_PREV 32053
#define ID_GOTO_LINE 32054
#define ID_TOGGLE_BOOKMARK 32055
#define ID_NEXT_BOOKMARK 32056
#define ID_PREV_BOOKMARK 32057
#define ID_CLEAR_BOOKMARKS 32058
#define ID_BRING_TO_FRONT 32059
#define ID_SEND_TO_BACK 32060
#define ID_DEVICE_MANAGER 32062
#define ID_CLOSE_ALL 32063
#define ID_LIST_MEMBERS 32064
#define ID_PARAMETER_INFO 32065
#define ID_WINDOW_NEXT_DOC 32067
#define ID_WINDOW_PREV_DOC 32068
#define ID_SAVE 32069
#define ID_SAVE_AS 32070
#define ID_SAVE_ALL 32071
#define ID_MAKE_SHORTCUT 32077
#define ID_TAB_ORDER_DIV 32079
#define ID_FUNCTION_DESCRIPTION 32080
#define ID_FIND_WORD 32084
#define ID_BIG_ICON 32087
#define ID_SMALL_ICON 32088
#define ID_MATCH_BRACE 32096
#define ID_START_DEBUG 32097
#define ID_DEBUG_FORM 32098
#define ID_STOP_DEBUG 32103
#define ID_STEP_IN 32104
#define ID_STEP_OVER 32105
#define ID_STEP_OUT 32106
#define ID_TOGGLE_BREAKPOINT 32107
#define ID_DELETE_BREAKPOINTS 32108
#define ID_STEP_TO 32110
#define ID_TAB_ORDER_EDITOR 32112
#define ID_BLOCK_COMMENT 32113
#define ID_REFRESH_FILE_STATUS 32114
#define ID_ADD_TO_TEMPLATES 32115
#define ID_EDIT_TEMPLATE 32116
#define ID_SAVE_COMPILED_XML 32118
#define ID_EDIT_COMPONENT_TEMPLATE 32119
#define ID_CUSTOM_FORM_TEMPLATES 32120
#define ID_LAUNCH_DEPLOY 32123
#define ID_PROJECT_UPLOAD 32124
#define ID_INSERT_WEB_REFERENCE 32125
#define ID_BY_ORDER 32127
#define ID_BY_NAME 32128
#define ID_SCM_GET 32139
#define ID_SCM_CHECKIN 32140
#define ID_SCM_CHECKOUT 32141
#define ID_SCM_UNDO_CHECKOUT 32142
#define ID_SCM_HISTORY 32143
#define ID_SCM_DIFF 32144
#define ID_SCM_REFRESH 32145
#define ID_SCM_ADD 32146
#define ID_SCM_REMOVE 32147
#define ID_SCM_RUNTIME 32150
#define ID_SCM_DELETE 32155
#define ID_LOCK_CONTROLS 32156
#define ID_SCM_VERSION_TREE 32158
#define ID_EDIT_XPATH 32163
#define ID_UPDATE_PACKAGE 32726
#define ID_CONTENTS_EDITOR 32776
#define ID_ADD_PIVOT_DATASET 32779
#define ID_EDIT_PIVOT_DATASET 32780
#define ID_EDIT_GROUP_DATASET 32781
#define ID_WHATS_NEW 32778
#define ID_PASTE_IN_PLACE 32785
#define ID_UPDATE_PACKAGE_MAKE 32786
#define ID_CUSTOMIZE 35001
#define ID_SELECT_ALL_DIV 50004
#define ID_TOOLBOX_POINTER 55000
#define ID_TOOLBOX_FIRST 55000
#define ID_TOOLBOX_LAST 55999
#define ID_VERB_FIRST 56000
#define ID_VERB_LAST 56999

// Status bar panes.
#define ID_INDICATOR_POS 59142
#define ID_INDICATOR_SIZE 59143
#define ID_INDICATOR_READONLY 59144

// Strings.
#define IDS_UPDATE_PROMPT 61461
