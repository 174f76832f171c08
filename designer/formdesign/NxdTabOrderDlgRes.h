// The tab order dialog's template and controls.
#pragma once

#define IDD_EDIT_TAB_ORDER 5058
#define IDC_TABORDER_LIST 1183
#define IDC_TABORDER_HEADER 1272
#define IDC_TABORDER_UP 1316
#define IDC_TABORDER_DOWN 1317
#define IDC_TABORDER_HINT 1345
