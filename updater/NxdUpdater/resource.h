// Resource ids of the updater (its own resources and those of its language
// library Pellrond400.DLL).
#pragma once

#define IDD_NXDUPDATER_DIALOG 102
#define IDB_UPDATER_BACKGROUND 103
#define IDI_UPDATER 128

// Controls of dialog 102.
#define IDC_ITEM_PROGRESS 300
#define IDC_STATUS_TEXT 301
#define IDC_STAGE_PROGRESS 302
#define IDC_SPARE_TEXT 304
#define IDC_FILE_LABEL 305
#define IDC_TOTAL_COUNT 306
#define IDC_CURRENT_COUNT 307
#define IDC_COUNT_UNIT 308
#define IDC_COUNT_SEPARATOR 309
#define IDC_INSTALLER 1000
#define IDC_BACKGROUND 1021

// Texts.
#define IDS_SOCKETS_FAILED 103
#define IDS_READING_DEVICE 3002
#define IDS_ASK_CANCEL 3007
#define IDS_TEMPORARY_FOLDER 3008
#define IDS_COUNT_UNIT 3100
#define IDS_START_INSTALL 3103
#define IDS_ALL_COMPLETED 3104
#define IDS_READING_LIST 3107
#define IDS_INSTALLING 3108
#define IDS_ASK_TERMINATE 3109
#define IDS_COUNT_SEPARATOR 3110
// The URL-moniker error texts, 61446 ("Invalid URL. ") to 61465.
#define IDS_URL_INVALID 61446
