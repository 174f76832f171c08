// The resource of the list-view tree control: its state images (expand box
// collapsed, expanded). A plug-in that uses the control puts the bitmap into
// its own resource script:
//   IDB_TREELIST_STATE BITMAP "treelist_state.bmp"
// with this folder's res/ among the resource compiler's include folders.
#pragma once
#define IDB_TREELIST_STATE 3021
