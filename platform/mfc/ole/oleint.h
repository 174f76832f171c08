// Inside the layer: what the OLE parts share.
#pragma once
#include "mfclayer/ole.h"

namespace afxole {

// A copy of a medium that the receiver owns (memory duplicated, interfaces
// with a reference added).
HRESULT CopyMedium(CLIPFORMAT format, const STGMEDIUM& from, STGMEDIUM* to);

}  // namespace afxole
