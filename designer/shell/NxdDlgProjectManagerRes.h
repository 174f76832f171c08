// Resource ids of the Project Manager.
#pragma once
#define IDD_PROJECT_MANAGER 178
#define IDC_PM_LIST 1024
#define IDC_PM_TABS 1069
#define IDC_PM_ADDEXIST 1068
#define IDC_PM_NEWPROJECT 1066
#define IDC_PM_DELETE 1249
#define IDC_PM_PAGETEXT 1070
