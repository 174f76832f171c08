// The main frame's script editor commands: search, bookmarks, brace matching, the script services of the views, printing and the file's read-only state.
#include "NxdFrameScript.h"

#include "MainFrm.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(NxdFrameScript, CCmdTarget)
END_MESSAGE_MAP()
