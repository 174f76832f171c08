// Resource and control ids of the CVS adaptor plug-in.
#pragma once
#include "TreeListRes.h"

// Dialogs
#define IDD_CVS_CHECKOUT 2002
#define IDD_CVS_COMMIT 2004
#define IDD_CVS_ADDSOURCE 2005
#define IDD_CVS_CONNECT 3002
#define IDD_CVS_BROWSER 3010
#define IDD_CVS_OPENPROJECT 3012
#define IDD_CVS_EDITVIEW 3013
#define IDD_CVS_HISTORY 3014
#define IDD_CVS_CONFLICTS 3015
#define IDD_CVS_NOREPOSITORY 3016
#define IDD_CVS_MESSAGE 3017
#define IDD_CVS_EDITORS 3018

// Bitmaps, icons, menus
#define IDB_CVS_IMAGES 3018
#define IDI_CVS 3023
#define IDI_CVS_BROWSE 3025
#define IDR_CVS_HISTORY_MENU 3022
#define ID_CVS_SHOW_DIFFERENCES 32771

// File-list dialogs
#define IDC_CVS_SELECT_ALL 2001
#define IDC_CVS_DIFFERENCES 2003
#define IDC_CVS_LIST 2006
#define IDC_CVS_MESSAGE 2007
#define IDC_CVS_CHECKIN 3024

// Connect dialog
#define IDC_CVS_USER 3003
#define IDC_CVS_PASSWORD 3004
#define IDC_CVS_HOST 3005
#define IDC_CVS_REPOSITORY 3006
#define IDC_CVS_PROTOCOL_VALUE 3007
#define IDC_CVS_PORT 3009
#define IDC_CVS_KNOWN_ROOTS 3013
#define IDC_CVS_PROTOCOL 3033

// Progress window, question, edit view
#define IDC_CVS_PROGRESS_TEXT 3032
#define IDC_CVS_CREATE_TEXT 3029
#define IDC_CVS_DONT_ASK 3028
#define IDC_CVS_VIEW_TEXT 3020

// Repository browser and Open Project
#define IDC_CVS_CONTENTS_LABEL 3027
#define IDC_CVS_WORKDIR 3019
#define IDC_CVS_BROWSE 3007
#define IDC_CVS_TREE 3011
#define IDC_CVS_FILES 3013
#define IDC_CVS_OUTPUT 3014
#define IDC_CVS_CONNECT 3015
#define IDC_CVS_OPEN_PROJECT 3016
#define IDC_CVS_BROWSER_CHECKOUT 3017
#define IDC_CVS_CLOSE 3025
#define IDC_CVS_PROJECTS 2006

// History dialog
#define IDC_CVS_HISTORY_COUNT 3023

// Labels (not -1: that id marks the text of a system message box)
#define IDC_CVS_LABEL 4000
