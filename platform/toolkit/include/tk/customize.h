// The customise sheet of the command bars: a keyboard page (categories and
// commands from menus, their keys, assign, remove, reset all: effective at
// once), an options page and a commands page to browse.
#pragma once
#include "commandbars.h"

// The commands of a menu grouped by its top-level popups, for the pages.
class TK_API CTkCommandCatalog {
 public:
  CTkCommandCatalog();
  virtual ~CTkCommandCatalog();
  // One category per top-level popup of the menu (its text without "&").
  BOOL AddMenuCategories(UINT menuId);
  // A category of every command seen so far, in the order first seen.
  void AddAllCommandsCategory(LPCWSTR name);
  // A category of the top-level popups themselves (no commands).
  void AddNamedCategory(LPCWSTR name);
  int GetCategoryCount() const { return (int)m_names.GetSize(); }
  const CString& GetCategory(int index) const { return m_names[index]; }
  // The commands of a category with their menu texts ("&" and keys left out).
  int GetCommands(int category, CArray<UINT, UINT>& ids, CStringArray& texts) const;

 private:
  struct Entry {
    int category;
    UINT id;
    CString text;
  };
  void AddItems(HMENU menu, int category);
  CStringArray m_names;
  CArray<Entry, const Entry&> m_entries;
  CArray<int, int> m_all;  // categories that list every command
};

class TK_API CTkCustomizeKeyboardPage : public CPropertyPage {
  DECLARE_DYNAMIC(CTkCustomizeKeyboardPage)
 public:
  explicit CTkCustomizeKeyboardPage(CXTPCommandBars* bars);
  virtual ~CTkCustomizeKeyboardPage();
  BOOL AddCategories(UINT menuId);
  // What the buttons do, for the selected command: the hot-key field's key
  // (virtual key and HOTKEYF_* modifiers); FALSE when nothing changed.
  BOOL AssignKey(UINT command, WORD key, BYTE hotkeyModifiers);
  BOOL RemoveKey(UINT command, int keyIndex);
  void ResetAll();
  virtual BOOL OnInitDialog() override;
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  void FillCommands();
  void FillKeys();
  UINT SelectedCommand();
  CXTPCommandBars* m_pBars;
  CTkCommandCatalog m_catalog;
};

class TK_API CTkCustomizeOptionsPage : public CPropertyPage {
  DECLARE_DYNAMIC(CTkCustomizeOptionsPage)
 public:
  explicit CTkCustomizeOptionsPage(CXTPCommandBars* bars);
  virtual ~CTkCustomizeOptionsPage();
  virtual BOOL OnInitDialog() override;
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  CXTPCommandBars* m_pBars;
};

class TK_API CTkCustomizeCommandsPage : public CPropertyPage {
  DECLARE_DYNAMIC(CTkCustomizeCommandsPage)
 public:
  explicit CTkCustomizeCommandsPage(CXTPCommandBars* bars);
  virtual ~CTkCustomizeCommandsPage();
  BOOL AddMenuCategories(UINT menuId);
  void AddAllCommandsCategory(UINT strId = 9337);
  void AddBuiltInMenusCategory(UINT strId = 9350);
  void AddNewMenuCategory(UINT strId = 9314);
  CTkCommandCatalog& GetCatalog() { return m_catalog; }
  virtual BOOL OnInitDialog() override;
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  void FillCommands();
  CXTPCommandBars* m_pBars;
  CTkCommandCatalog m_catalog;
};

class TK_API CTkCustomizeSheet : public CPropertySheet {
  DECLARE_DYNAMIC(CTkCustomizeSheet)
 public:
  explicit CTkCustomizeSheet(CXTPCommandBars* bars);
  virtual ~CTkCustomizeSheet();
  CTkCustomizeKeyboardPage* GetKeyboardPage() { return &m_keyboard; }
  CTkCustomizeOptionsPage* GetOptionsPage() { return &m_options; }
  CTkCustomizeCommandsPage* GetCommandsPage() { return &m_commands; }

 protected:
  CTkCustomizeCommandsPage m_commands;
  CTkCustomizeKeyboardPage m_keyboard;
  CTkCustomizeOptionsPage m_options;
};
