// The "Add to Template" dialog of the main frame's Add To Template List.
#pragma once
#define IDD_ADD_TEMPLATE 32005
#define IDC_ADD_TEMPLATE_NAME 3201
#define IDC_ADD_TEMPLATE_DESC 3202
