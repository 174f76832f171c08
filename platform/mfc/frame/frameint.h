// Inside the layer: helpers that frames, MDI and views share.
#pragma once
#include "mfclayer/frame.h"

namespace afxframe {

// The first permanent view among parent's children, or inside its panes
// (a splitter holds the views one level down); null when there is none.
CView* FindFirstView(HWND parent);
// The layer's frame class (arrow, window background, application icon).
LPCWSTR DefaultFrameClass();
// SetWindowText only when the text differs (no flicker, no title churn).
void SetTextIfChanged(HWND hWnd, LPCWSTR text);

}  // namespace afxframe
