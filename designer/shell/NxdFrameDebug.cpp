// The main frame's debug commands and the debug run of the current project.
#include "NxdFrameDebug.h"

#include "MainFrm.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(NxdFrameDebug, CCmdTarget)
END_MESSAGE_MAP()
