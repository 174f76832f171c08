// The "Device" popup of the simulator's own menu: the context menu of the
// form windows (child form windows and dialog form windows), and its
// commands, which act on one form window's X control and on the frame.
#pragma once
#include <mfclayer.h>

class CMainFrame;

// SourceView, Reload, Alway on Top, Disabled warning message and About.
BOOL SimulatorIsDeviceCommand(UINT id);
// The popup at a point of the X control (its client coordinates), with
// its check marks from the frame's flags; the chosen command goes to the
// owner as WM_COMMAND. FALSE when the popup could not be shown.
BOOL SimulatorShowDeviceMenu(CWnd* owner, CWnd& x, long left, long top, CMainFrame* frame);
// Carries out a Device command for the form in x (Reload: the form again;
// a caller that keeps its place does so first). FALSE for another id, and
// without a frame.
BOOL SimulatorRunDeviceCommand(UINT id, CMainFrame* frame, CWnd& x);
// The check marks of Alway on Top and Disabled warning message.
void SimulatorUpdateDeviceCommand(UINT id, CCmdUI* ui, CMainFrame* frame);
