// The toolkit layer (ToolkitProU.dll): include this one header, or the narrow
// headers of include/tk/ for one part.
#pragma once
#include "export.h"
#include "core.h"
#include "resize.h"
#include "controls.h"
#include "tabs.h"
#include "propgrid.h"
#include "commandbars.h"
#include "docking.h"
#include "taskpanel.h"
#include "customize.h"
