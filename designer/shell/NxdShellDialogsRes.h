// Resource ids of the designer shell's dialogs (NxdShellDialogs.rc).
#pragma once

#define IDD_READ_MODULE_DAEMON 145
#define IDD_PROGRESS_READ_MODULE 146
#define IDD_EXCEPTION_DIALOG 3001
#define IDD_PROJECT_OPEN 139

#define IDC_EXCEPTION_DETAIL 202
#define IDC_READ_MODULE_PROGRESS 1030
#define IDC_READ_MODULE_PERCENT 1031
#define IDC_READ_MODULE_NAME 1297
#define IDC_DAEMON_TEXT 1345
#define IDC_PROJECT_OPEN_LIST 1401
#ifndef IDC_STATIC
// Static controls share this id because no code looks them up; the guard keeps a definition
// already made by an included header.
#define IDC_STATIC (-1)
#endif
