// Resource ids of the simulator.
#pragma once
#define IDD_SELECT_WINDOW 134
#define IDC_WINDOW_LIST 1003

#define IDI_CHILD_FORM 129
