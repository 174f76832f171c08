// Resource ids of the execution, compile, log and preference windows.
#pragma once

#define IDD_BATCHCOMPILE 147
#define IDD_LOGVIEWER 181
#define IDD_RESULTVIEW 183
#define IDD_EXECSVC 184
#define IDD_ENVIRONMENT 190
#define IDD_PREFERENCE 192

// Execute service
#define IDC_EXEC_ADD 3
#define IDC_EXEC_DELETE 4
#define IDC_EXEC_LOAD 5
#define IDC_EXEC_SAVE 6
#define IDC_EXEC_PARAMGRID 125
#define IDC_EXEC_TABS 1049
#define IDC_EXEC_FIRSTGRID 1300

// Result window
#define IDC_RESULT_TABS 1071
#define IDC_RESULT_FIRSTGRID 2100

// Batch compile
#define IDC_BATCH_LIST 1073
#define IDC_BATCH_COMPILE 1074
#define IDC_BATCH_SELECTALL 1075

// Log viewer
#define IDC_LOG_SERVICE 1108
#define IDC_LOG_ACCESS 1058
#define IDC_LOG_GENERAL 1060
#define IDC_LOG_SENDPACKET 1070
#define IDC_LOG_RECVPACKET 1063
#define IDC_LOG_ERROR 1059
#define IDC_LOG_SERVER 1061
#define IDC_LOG_REQUEST 1064
#define IDC_LOG_TABS 1066
#define IDC_LOG_VIEW 1067
#define IDC_LOG_FIRSTGRID 2501

// Preferences and the environment page
#define IDC_PREF_NEW 1025
#define IDC_PREF_TABS 1026
#define IDC_PREF_DELETE 1027
#define IDC_PREF_OK 1030
#define IDC_PREF_CANCEL 1036
#define IDC_ENV_LIST 1017
#define IDC_ENV_GRIDPLACE 1082
#define IDC_ENV_LABEL 1086
#define IDC_ENV_GRID 1083
#define ID_PREF_NEWENTRY 32922
#define ID_PREF_DELETEENTRY 32923

// Batch compressed save
#define IDD_BATCHSAVE 165
#define IDC_BSAVE_FOLDER 1110
#define IDC_BSAVE_BROWSE 1112
#define IDC_BSAVE_LIST 1081
