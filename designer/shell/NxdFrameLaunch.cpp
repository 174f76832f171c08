// The main frame's Launch Project and Quick View (Variable) commands and the save-before-run step.
#include "NxdFrameLaunch.h"

#include "MainFrm.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(NxdFrameLaunch, CCmdTarget)
END_MESSAGE_MAP()
