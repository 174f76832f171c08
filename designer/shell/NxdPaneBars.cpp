// The bars of the panes whose contents come later.
#include "NxdPaneBars.h"

#include "resource.h"

CBarDebugWatch::CBarDebugWatch() : CNxdPaneBar(IDD_BAR_DEBUGWATCH) {}
CBarDebugVar::CBarDebugVar() : CNxdPaneBar(IDD_BAR_DEBUGVAR) {}
