/*
 * Builds the dataset context menu in two steps: a plain list of entries chosen from the mode and
 * selection, then a Win32 popup menu made from that list, with nested entries becoming submenus.
 */
#include "NxdDatasetPopup.h"

std::vector<NxdDatasetMenuEntry> NxdDatasetPopupEntries(bool listMode, int selected, int firstKind) {
  std::vector<NxdDatasetMenuEntry> menu = {
      {57643, L"&Undo\tCtrl+Z", {}}, {57644, L"&Redo\tCtrl+Y", {}},   {0, L"", {}},
      {57635, L"Cut\tCtrl+X", {}},   {57634, L"Copy\tCtrl+C", {}},    {57637, L"Paste\tCtrl+V", {}},
      {32052, L"&Delete\tDel", {}},  {0, L"", {}},                    {57642, L"Select &All\tCtrl+A", {}},
  };
  if (!listMode) return menu;
  menu.push_back({0, L"", {}});
  menu.push_back({0, L"Sort", {{32127, L"By Order", {}}, {32128, L"By Name", {}}}});
  menu.push_back({0, L"View", {{32087, L"Big Icon", {}}, {32088, L"Small Icon", {}}}});
  menu.push_back({kCmdEditXPath, L"Edit XPath", {}});
  menu.push_back({0, L"", {}});
  menu.push_back({kCmdContentsEditor, L"Contents Editor", {}});
  // The pivot and group commands act on a single dataset, so none or several selected end the menu
  // here. Kinds 32 and 34 match no branch below and add nothing.
  if (selected != 1) return menu;
  if (firstKind < 32)
    menu.push_back({kCmdAddPivot, L"Add Pivot Dataset", {}});
  else if (firstKind == 33)
    menu.push_back({kCmdEditPivot, L"Edit Pivot Dataset", {}});
  else if (firstKind == 35)
    menu.push_back({kCmdEditGroup, L"Edit Group Dataset", {}});
  return menu;
}

HMENU NxdBuildDatasetPopupMenu(const std::vector<NxdDatasetMenuEntry>& entries) {
  HMENU menu = ::CreatePopupMenu();
  for (const NxdDatasetMenuEntry& e : entries) {
    // Tested before the id, since Sort and View also have id 0 and would otherwise become
    // separators. The submenu belongs to its parent, so destroying the top menu frees it too.
    if (!e.sub.empty())
      ::AppendMenuW(menu, MF_POPUP | MF_STRING, (UINT_PTR)NxdBuildDatasetPopupMenu(e.sub), e.text);
    else if (e.id == 0)
      ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else
      ::AppendMenuW(menu, MF_STRING, e.id, e.text);
  }
  return menu;
}
