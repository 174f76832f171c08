// Resource ids of the Options dialog and its pages.
#pragma once

// Gives the sheet, its pages and their controls the numbers by which code and dialog templates
// find each other. The page classes hand a template number to their base constructor, and its
// helpers then look controls up by number in that page's own window. A control number therefore
// has to be unique only within its page, and several are reused across pages. Changing a number
// here means the matching template must use the new one too.
#define IDD_OPTIONS               32003
#define IDD_OPTIONS_GENERAL       169
#define IDD_OPTIONS_EDITOR        5020
#define IDD_OPTIONS_DEPLOY        32015
#define IDD_OPTIONS_SCM           32018

#define IDC_OPTIONS_TAB           1263

// General
#define IDC_GEN_GROUP_BASIC       1190
#define IDC_GEN_GROUP_SHOW        1192
#define IDC_GEN_GROUP_DESIGN      1176
#define IDC_GEN_REOPEN            1087
#define IDC_GEN_BACKUP            1085
#define IDC_GEN_CHECK_EVENT       1084
#define IDC_GEN_CHARSET           1037
#define IDC_GEN_TREE_TITLE        1092
#define IDC_GEN_TAB_TITLE         1095
#define IDC_GEN_FORM_INFO         1098
#define IDC_GEN_TITLE_LIST        1058
#define IDC_GEN_WORK_LABEL        1078
// 1045 is also IDC_EDIT_FOCUS_TRACE; a lookup through the wrong page's window would find the other
// control without any error.
#define IDC_GEN_WORK_FOLDER       1045
#define IDC_GEN_WORK_BROWSE       1049
#define IDC_GEN_SIM_LABEL         1079
#define IDC_GEN_SIMULATOR         1046
#define IDC_GEN_SIM_BROWSE        1050
#define IDC_GEN_MAX_UNDO          1080
#define IDC_GEN_GRID_SIZE         1076
#define IDC_GEN_DOTS              1089
#define IDC_GEN_FIT               1091
#define IDC_GEN_TOOLBOX           1097
#define IDC_GEN_LINKED            1096

// Editor
#define IDC_EDIT_GROUP_FONT       1198
#define IDC_EDIT_STYLES           1181
#define IDC_EDIT_SET_GENERAL      1204
#define IDC_EDIT_FACE             1177
#define IDC_EDIT_SUB_FACE         1196
#define IDC_EDIT_SIZE             1193
#define IDC_EDIT_SCRIPT           1194
#define IDC_EDIT_BOLD             1199
#define IDC_EDIT_ITALIC           1200
#define IDC_EDIT_STRIKE           1201
#define IDC_EDIT_UNDERLINE        1202
// 1001 and 1002 recur on the SCM page as IDC_SCM_CLIENT and IDC_SCM_CVS_PATH, so a new Editor
// control must avoid them, but an SCM number such as 1122 is free here.
#define IDC_EDIT_TAB_SIZE         1001
#define IDC_EDIT_INDENT_SIZE      1002
#define IDC_EDIT_SPACES           1388
#define IDC_EDIT_KEEP_TABS        1389
#define IDC_EDIT_GUIDE            1285
#define IDC_EDIT_AUTO_INDENT      1286
#define IDC_EDIT_FORE             1186
#define IDC_EDIT_BACK             1191
#define IDC_EDIT_PREVIEW          1203
#define IDC_EDIT_GROUP_MORE       1053
#define IDC_EDIT_PREFIX           1003
#define IDC_EDIT_FOCUS_TRACE      1045

// Deploy/Update
#define IDC_DEPLOY_GROUP_UPDATE   1190
// Shares 1046 with IDC_GEN_SIMULATOR, just as the two groups of this page share 1190 and 1192 with
// General.
#define IDC_DEPLOY_URL            1046
#define IDC_DEPLOY_CHECK          1346
#define IDC_DEPLOY_PROMPT         1348
#define IDC_DEPLOY_GROUP          1192
#define IDC_DEPLOY_TREE           1280
#define IDC_DEPLOY_GRID_PLACE     1271
#define IDC_DEPLOY_ADD            1105
#define IDC_DEPLOY_DELETE         1107
#define IDC_DEPLOY_TEST           1000

// SCM
#define IDC_SCM_USE               1385
#define IDC_SCM_GROUP             1386
#define IDC_SCM_TYPE              1375
#define IDC_SCM_CQ                1334
#define IDC_SCM_CVS_PATH          1002
#define IDC_SCM_CVS_BROWSE        1123
#define IDC_SCM_GROUP_USER        1379
#define IDC_SCM_ONLY_USER         1376
#define IDC_SCM_USER_HOST         1377
#define IDC_SCM_GROUP_OPTION      1387
#define IDC_SCM_GET_FILE          1381
#define IDC_SCM_CHECK_OUT         1382
#define IDC_SCM_CHECK_IN          1383
#define IDC_SCM_ADD_FILE          1384
#define IDC_SCM_STATUS_OPEN       1405
#define IDC_SCM_STATUS_EXPAND     1406
#define IDC_SCM_CLIENT            1001
#define IDC_SCM_CLIENT_BROWSE     1122

#ifndef IDC_STATIC
// Windows resource headers may define this already, hence the guard. Controls that code never
// looks up can all carry -1, so it cannot identify one of them.
#define IDC_STATIC (-1)
#endif
