// A count that changes whenever the set of component Ids held by any
// wrapper list may have changed: a wrapper added, inserted, removed or
// deleted, or a wrapper's Id set. Equal counts at two moments mean every
// list holds the same Ids (reordering does not count).
#pragma once

#include "qz/QzPlatExport.h"

QZPLAT_API long QzComponentIdStamp();
