// The dataset editor's context menu: the Edit commands, Sort and View, and
// on the list the commands that open other editors on the dataset.
#pragma once

#include <windows.h>

#include <vector>

struct NxdDatasetMenuEntry {
  UINT id = 0;  // 0: a separator, or a submenu when it has entries
  const wchar_t* text = L"";
  std::vector<NxdDatasetMenuEntry> sub;
};

enum : UINT {
  kCmdEditXPath = 32163,
  kCmdContentsEditor = 32776,
  kCmdAddPivot = 32779,
  kCmdEditPivot = 32780,
  kCmdEditGroup = 32781,
};

// listMode: the menu of the dataset list (else of a grid, without Sort and
// View); selected: the number of selected datasets; firstKind: the kind
// code of the first selected one (below 32 ordinary, 33 pivot, 35 group).
std::vector<NxdDatasetMenuEntry> NxdDatasetPopupEntries(bool listMode, int selected, int firstKind);
// A popup menu of the entries; the caller destroys it.
HMENU NxdBuildDatasetPopupMenu(const std::vector<NxdDatasetMenuEntry>& entries);
