// Resource ids of the debug bars (their script is NxdBarDebug.rc, which the
// designer program's resource script includes).
#pragma once

#define IDD_BAR_DEBUGVAR 5054
#define IDD_BAR_DEBUGWATCH 5055
#define IDC_DEBUG_CALLSTACK 1312
#define IDC_DEBUG_VARIABLES 1180
#define IDC_DEBUG_WATCHES 1313
