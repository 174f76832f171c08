// Export macro of the toolkit layer (ToolkitProU.dll).
#pragma once
#include <mfclayer.h>

// Everything the toolkit exports is marked TK_API. TOOLKIT_BUILD is defined
// only while ToolkitProU.dll itself is compiled.
#ifdef TOOLKIT_BUILD
#define TK_API __declspec(dllexport)
#else
#define TK_API __declspec(dllimport)
#endif

// The toolkit's own window messages.
#define TKWM_TABSELCHANGE 0x2740       // to a tab control's parent after a user selection
#define TKWM_TABCLIENT_MOUSE 0x2868
#define TKWM_MDITABTEXT 0x2869
#define XTPWM_PROPERTYGRID_NOTIFY 0x2780
#define TKWM_DOCKINGPANE_NOTIFY 0x2781
#define TKWM_TASKPANEL_NOTIFY 0x2782
#define TKWM_CREATECONTROL 0x2783

// The module handle of ToolkitProU.dll (its resources).
extern "C" TK_API HINSTANCE AFXAPI TkGetInstanceHandle();
