/*
 * Moves the tree's selection to the item under the mouse and runs the add/delete popup, whose
 * choice reaches the dialog as a command.
 */
#include "NxdItemMenu.h"

#include <commctrl.h>

#include "NxdAppConfigRes.h"

void NxdSelectItemAtCursor(HWND tree) {
  TVHITTESTINFO hit = {};
  ::GetCursorPos(&hit.pt);
  ::ScreenToClient(tree, &hit.pt);
  // A click on empty space hits no item, and the selection then stays as it was.
  HTREEITEM item = TreeView_HitTest(tree, &hit);
  if (item) TreeView_SelectItem(tree, item);
}

void NxdTrackItemMenu(HWND dialog, CPoint screen, BOOL canAdd, BOOL canDelete) {
  HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_EDIT_ITEM_MENU));
  if (!menu) menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_EDIT_ITEM_MENU));
  HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr;
  if (popup) {
    // A context menu opened from the keyboard carries -1, -1 instead of a position.
    if (screen.x == -1 && screen.y == -1) ::GetCursorPos(&screen);
    ::EnableMenuItem(popup, ID_EDIT_ADD_ITEM, MF_BYCOMMAND | (canAdd ? MF_ENABLED : MF_GRAYED));
    ::EnableMenuItem(popup, ID_EDIT_DELETE_ITEM, MF_BYCOMMAND | (canDelete ? MF_ENABLED : MF_GRAYED));
    ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, dialog, nullptr);
  }
  // This also frees the popup, a submenu of it, so it has to wait until tracking has ended.
  if (menu) ::DestroyMenu(menu);
}
