// Resource ids of the simulator's own menu and its form windows' commands.
#pragma once
#define IDR_SIMULATOR_MENU 128
#define ID_DEVICE_RELOAD 32778
#define ID_TOOL_DISCONNECT 32779
#define ID_DEVICE_DISABLE_WARNING 32780
#define ID_DEVICE_SOURCE_VIEW 32782
#define ID_DEVICE_TOPMOST 32783
#define ID_TOOL_STOP 32785
#define ID_MENU_EXIT 1012
