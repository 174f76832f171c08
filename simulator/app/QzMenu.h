// One application menu or popup: an owner-drawn CMenuEx, owned or borrowed,
// that a menu build appends to.
#pragma once
#include "CMenuEx.h"
#include "QzMenuBuild.h"

class Qz_Menu : public QzMenuTarget {
 public:
  Qz_Menu() = default;
  ~Qz_Menu() override;
  Qz_Menu(const Qz_Menu&) = delete;
  Qz_Menu& operator=(const Qz_Menu&) = delete;

  BOOL MakeMenu(WORD owner);  // a top-level menu
  BOOL MakePopup();
  // Takes menu without owning it; answers the previous one.
  CMenuEx* Attach(CMenuEx* menu);
  BOOL Destroy();

  BOOL AppendItem(UINT flags, UINT id, const wchar_t* text) override;
  QzMenuTarget* AppendPopup(UINT flags, const wchar_t* text) override;
  UINT CheckItem(UINT id, UINT flags);

  CMenuEx* Menu() const { return m_menu; }
  HMENU Handle() const { return m_menu ? m_menu->m_hMenu : nullptr; }
  HMENU PopupAt(int position) const;

 private:
  void DropOwned();
  CMenuEx* m_menu = nullptr;
  BOOL m_owned = TRUE;
};
