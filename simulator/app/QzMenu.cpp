/*
 * Holds one menu that is either owned, made by the two Make methods, or borrowed through Attach;
 * each of these first lets go of the menu held before.
 */
#include "QzMenu.h"

Qz_Menu::~Qz_Menu() { DropOwned(); }

void Qz_Menu::DropOwned() {
  if (m_owned) delete m_menu;
  m_menu = nullptr;
}

BOOL Qz_Menu::MakeMenu(WORD owner) {
  DropOwned();
  m_menu = new CMenuEx(owner, 0, 0);
  m_owned = TRUE;
  return m_menu->NewMenu();
}

BOOL Qz_Menu::MakePopup() {
  DropOwned();
  m_menu = new CMenuEx(0, 0, 0);
  m_owned = TRUE;
  return m_menu->NewPopup();
}

CMenuEx* Qz_Menu::Attach(CMenuEx* menu) {
  CMenuEx* previous = m_menu;
  // An owned menu is deleted here, so the caller gets null, not a dangling pointer.
  if (m_owned) {
    delete m_menu;
    previous = nullptr;
  }
  m_menu = menu;
  m_owned = FALSE;
  return previous;
}

BOOL Qz_Menu::Destroy() {
  if (!m_menu) return FALSE;
  // Runs for a borrowed menu too; only deleting the object depends on ownership.
  BOOL result = m_menu->DestroyAll();
  DropOwned();
  return result;
}

BOOL Qz_Menu::AppendItem(UINT flags, UINT id, const wchar_t* text) {
  return m_menu ? m_menu->AddItem(flags, id, text, 0) : FALSE;
}

QzMenuTarget* Qz_Menu::AppendPopup(UINT flags, const wchar_t* text) {
  CMenuEx* sub = m_menu ? m_menu->AddSubMenu(flags | MF_POPUP, text) : nullptr;
  if (!sub) return nullptr;
  auto* popup = new Qz_Menu;
  // Borrowed, so deleting the wrapper leaves the popup itself alone.
  popup->Attach(sub);
  return popup;
}

// Without a menu it answers -1, as CheckMenuItem does for a missing item.
UINT Qz_Menu::CheckItem(UINT id, UINT flags) { return m_menu ? m_menu->CheckMenuItem(id, flags) : (UINT)-1; }

HMENU Qz_Menu::PopupAt(int position) const {
  CMenu* sub = m_menu ? m_menu->SubMenuAt(position) : nullptr;
  return sub ? sub->m_hMenu : nullptr;
}
