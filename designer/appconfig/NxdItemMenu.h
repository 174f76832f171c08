// The popup menu of the MDI and domain editors' trees ("Add Item",
// "Delete Item"), and the right click that selects the item under the
// cursor first.
#pragma once
#include <mfclayer.h>

// Selects the tree item under the cursor (a right click on it).
void NxdSelectItemAtCursor(HWND tree);
// Shows the menu at the screen point (the cursor's when the point is
// -1, -1); its commands go to the dialog as WM_COMMAND.
void NxdTrackItemMenu(HWND dialog, CPoint screen, BOOL canAdd, BOOL canDelete);
