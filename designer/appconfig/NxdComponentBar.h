// The component toolbar "Components": the pointer "Select" (55000), then one
// button per registry entry (55001 + n) with the entry's icon and Title.
#pragma once
#include <mfclayer.h>

class CTkToolBar;
class NxdComponentImages;
class Qz_RegCompList;
struct Qz_RegComp;

// Removes every control of the bar.
void ClearComponentBar(CTkToolBar* bar);
// Appends one button for an entry (id 55000 + the controls already there).
BOOL AddComponentBarButton(CTkToolBar* bar, const Qz_RegComp& entry, NxdComponentImages& images);
// Clears the bar, adds "Select", then one button per entry in order.
void FillComponentBar(CTkToolBar* bar, const Qz_RegCompList& list, NxdComponentImages& images);

// The icon of an image number: a standard image (shared, *owned FALSE), a
// user image (a new icon, *owned TRUE; a missing one is reported for the
// entry), else the shared standard image 23; null when even that is missing.
HICON PickComponentIcon(const Qz_RegComp& entry, NxdComponentImages& images, BOOL* owned);
