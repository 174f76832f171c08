// Ids of the property-sheet tests' resources.
#pragma once
#define IDD_WIZ1 4100
#define IDD_WIZ2 4101
#define IDD_WIZ3 4102
#define IDD_PAGE_NAME 4110
#define IDD_PAGE_SIZE 4111
#define IDC_WIZ_EDIT 4120
#define IDC_WIZ_BUTTON 4121
#define IDC_NAME 4122
#define IDC_WIDTH 4123
#define IDS_SIZE_CAPTION 4130
