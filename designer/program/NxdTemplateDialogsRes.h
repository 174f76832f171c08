// Resource ids of the Custom Form Templates dialog, the new-script dialog
// and the About dialog.
#pragma once

#define IDD_NXD_ABOUTBOX 100
#define IDC_ABOUT_PICTURE 3320
#define IDC_ABOUT_PRODUCT 3321

#define IDD_NXD_NEW_JSSCRIPT 5047
#define IDC_NJS_GROUP 1042
#define IDC_NJS_NAME 1293

#define IDD_NXD_EDIT_TEMPLATE 32010
#define IDC_TPL_LIST 3301
#define IDC_TPL_ADD 3302
#define IDC_TPL_DELETE 3303
#define IDC_TPL_TITLE 3304
#define IDC_TPL_FILE 3305
#define IDC_TPL_FILE_BROWSE 3306
#define IDC_TPL_PICTURE 3307
#define IDC_TPL_PICTURE_BROWSE 3308
#define IDC_TPL_PREVIEW 3309
