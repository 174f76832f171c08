// The framework layer: include this one header, or the narrow headers of
// include/mfclayer/ for one part.
#pragma once
#include "mfclayer/export.h"
#include "mfclayer_res.h"
#include "mfclayer/object.h"
#include "mfclayer/cstring.h"
#include "mfclayer/geometry.h"
#include "mfclayer/collections.h"
#include "mfclayer/exceptions.h"
#include "mfclayer/file.h"
#include "mfclayer/module.h"
#include "mfclayer/thread.h"
#include "mfclayer/wnd.h"
#include "mfclayer/dlg.h"
#include "mfclayer/tracker.h"
#include "mfclayer/sheet.h"
#include "mfclayer/inet.h"
#include "mfclayer/olectl.h"
