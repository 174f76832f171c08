// The customise sheet: commands by category, keyboard assignments that take
// effect at once (translation and the key texts of the menus), options.
#include <tk/customize.h>
#include <tk/toolkit_res.h>
#include <commctrl.h>

namespace {

// Turns a menu text into a plain name by dropping the key text after the tab and the mnemonic
// marks: "&Save\tCtrl+S" becomes "Save".
CString CleanText(const CString& text) {
  CString t = text;
  int tab = t.Find(L'\t');
  if (tab >= 0) t = t.Left(tab);
  t.Remove(L'&');
  return t;
}

CString MenuText(HMENU menu, int pos) {
  wchar_t buf[512] = {};
  ::GetMenuStringW(menu, (UINT)pos, buf, 511, MF_BYPOSITION);
  return buf;
}

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// Fills list (a list box) with the commands of a category; item data = the id.
void FillCommandList(HWND list, const CTkCommandCatalog& catalog, int category) {
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  CArray<UINT, UINT> ids;
  CStringArray texts;
  // A selection message returns -1 when nothing is selected; the list then stays empty.
  if (category >= 0) catalog.GetCommands(category, ids, texts);
  for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
    // A sorted list box may place the text elsewhere than at the end, so the id is attached at the
    // returned index.
    int at = (int)::SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)(LPCWSTR)texts[i]);
    ::SendMessageW(list, LB_SETITEMDATA, at, ids[i]);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Catalog

CTkCommandCatalog::CTkCommandCatalog() = default;
CTkCommandCatalog::~CTkCommandCatalog() = default;

// Goes down into submenus but files their commands under the same category, so nested menus become
// one flat list.
void CTkCommandCatalog::AddItems(HMENU menu, int category) {
  for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
    if (HMENU sub = ::GetSubMenu(menu, i)) {
      AddItems(sub, category);
      continue;
    }
    UINT id = ::GetMenuItemID(menu, i);
    // Separators have the id 0, and -1 marks an item without a command id.
    if (id == 0 || id == (UINT)-1) continue;
    m_entries.Add(Entry{category, id, CleanText(MenuText(menu, i))});
  }
}

BOOL CTkCommandCatalog::AddMenuCategories(UINT menuId) {
  LPCWSTR name = MAKEINTRESOURCEW(menuId);
  HINSTANCE module = AfxFindResourceHandle(name, RT_MENU);
  HMENU menu = module ? ::LoadMenuW(module, name) : nullptr;
  if (!menu) return FALSE;
  for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
    HMENU sub = ::GetSubMenu(menu, i);
    // Only popups become categories; a command placed directly in the top level is skipped.
    if (!sub) continue;
    // The index in m_names is the category number, so a second menu continues the numbering: after
    // two names the next category is 2.
    int category = (int)m_names.Add(CleanText(MenuText(menu, i)));
    AddItems(sub, category);
  }
  ::DestroyMenu(menu);
  return TRUE;
}

// Such a category has no entries of its own; its number goes into m_all, and GetCommands then
// takes the entries of every category.
void CTkCommandCatalog::AddAllCommandsCategory(LPCWSTR name) { m_all.Add((int)m_names.Add(name)); }

// Adds a name without entries, so GetCommands returns an empty list for it.
void CTkCommandCatalog::AddNamedCategory(LPCWSTR name) { m_names.Add(name); }

int CTkCommandCatalog::GetCommands(int category, CArray<UINT, UINT>& ids, CStringArray& texts) const {
  ids.RemoveAll();
  texts.RemoveAll();
  BOOL all = FALSE;
  for (INT_PTR k = 0; k < m_all.GetSize(); ++k) all |= m_all[k] == category;
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
    const Entry& e = m_entries[i];
    if (!all && e.category != category) continue;
    BOOL seen = FALSE;
    // A command that occurs in several menus is listed once, with the text of its first
    // occurrence.
    for (INT_PTR k = 0; k < ids.GetSize() && !seen; ++k) seen = ids[k] == e.id;
    if (seen) continue;
    ids.Add(e.id);
    texts.Add(e.text);
  }
  return (int)ids.GetSize();
}

// ---------------------------------------------------------------------------
// Keyboard page

IMPLEMENT_DYNAMIC(CTkCustomizeKeyboardPage, CPropertyPage)

CTkCustomizeKeyboardPage::CTkCustomizeKeyboardPage(CXTPCommandBars* bars)
    : CPropertyPage(TK_IDD_CUSTOMIZE_KEYBOARD), m_pBars(bars) {}
CTkCustomizeKeyboardPage::~CTkCustomizeKeyboardPage() = default;

BOOL CTkCustomizeKeyboardPage::AddCategories(UINT menuId) { return m_catalog.AddMenuCategories(menuId); }

// Translates the hot key control's modifier flags into accelerator flags, whose bit values differ,
// before handing the key to the shortcut manager. A zero command or key is refused, which covers
// an empty command selection and an empty hot key box.
BOOL CTkCustomizeKeyboardPage::AssignKey(UINT command, WORD key, BYTE hotkeyModifiers) {
  if (!m_pBars || !command || !key) return FALSE;
  BYTE virt = FVIRTKEY;
  if (hotkeyModifiers & HOTKEYF_CONTROL) virt |= FCONTROL;
  if (hotkeyModifiers & HOTKEYF_SHIFT) virt |= FSHIFT;
  if (hotkeyModifiers & HOTKEYF_ALT) virt |= FALT;
  if (!m_pBars->GetShortcutManager()->Assign(command, virt, key)) return FALSE;
  // The menus show the keys in their texts, so these are refreshed after each successful change.
  m_pBars->UpdateKeyTexts();
  return TRUE;
}

BOOL CTkCustomizeKeyboardPage::RemoveKey(UINT command, int keyIndex) {
  if (!m_pBars) return FALSE;
  CArray<ACCEL, const ACCEL&> keys;
  m_pBars->GetShortcutManager()->GetKeys(command, keys);
  // keyIndex counts in the order of GetKeys, the order in which FillKeys adds the texts, so the
  // key list box must not sort. The index -1 of an empty selection ends here.
  if (keyIndex < 0 || keyIndex >= keys.GetSize()) return FALSE;
  if (!m_pBars->GetShortcutManager()->Remove(command, keys[keyIndex].fVirt, keys[keyIndex].key)) return FALSE;
  m_pBars->UpdateKeyTexts();
  return TRUE;
}

void CTkCustomizeKeyboardPage::ResetAll() {
  if (!m_pBars) return;
  m_pBars->GetShortcutManager()->ResetAll();
  m_pBars->UpdateKeyTexts();
}

BOOL CTkCustomizeKeyboardPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  HWND combo = ::GetDlgItem(m_hWnd, TK_IDC_CATEGORY);
  // The combo box is filled only here, so AddCategories has to be called before the page is shown.
  // FillCommands uses the combo index as the category number, so the order must stay that of the
  // catalog.
  for (int i = 0; i < m_catalog.GetCategoryCount(); ++i)
    ::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)m_catalog.GetCategory(i));
  ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
  FillCommands();
  return TRUE;
}

void CTkCustomizeKeyboardPage::FillCommands() {
  HWND list = ::GetDlgItem(m_hWnd, TK_IDC_COMMANDS);
  FillCommandList(list, m_catalog, (int)::SendDlgItemMessageW(m_hWnd, TK_IDC_CATEGORY, CB_GETCURSEL, 0, 0));
  ::SendMessageW(list, LB_SETCURSEL, 0, 0);
  // Selecting by message sends no LBN_SELCHANGE, so the key list has to be refreshed directly.
  FillKeys();
}

// Returns 0 when nothing is selected, which FillKeys and AssignKey treat as no command.
UINT CTkCustomizeKeyboardPage::SelectedCommand() {
  HWND list = ::GetDlgItem(m_hWnd, TK_IDC_COMMANDS);
  int sel = (int)::SendMessageW(list, LB_GETCURSEL, 0, 0);
  return sel < 0 ? 0 : (UINT)::SendMessageW(list, LB_GETITEMDATA, sel, 0);
}

void CTkCustomizeKeyboardPage::FillKeys() {
  HWND keys = ::GetDlgItem(m_hWnd, TK_IDC_KEYS);
  ::SendMessageW(keys, LB_RESETCONTENT, 0, 0);
  UINT command = SelectedCommand();
  CArray<ACCEL, const ACCEL&> list;
  if (command && m_pBars) m_pBars->GetShortcutManager()->GetKeys(command, list);
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    ::SendMessageW(keys, LB_ADDSTRING, 0, (LPARAM)(LPCWSTR)CTkShortcutManager::KeyText(list[i].fVirt, list[i].key));
  CString prompt;
  if (command && prompt.LoadString(command)) {
    // The string resource with the command's id holds the status prompt, then a newline and the
    // tooltip; only the prompt is shown. Without such a string the description is cleared.
    int nl = prompt.Find(L'\n');
    if (nl >= 0) prompt = prompt.Left(nl);
  }
  ::SetDlgItemTextW(m_hWnd, TK_IDC_DESCRIPTION, prompt);
}

BOOL CTkCustomizeKeyboardPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == TK_IDC_CATEGORY && code == CBN_SELCHANGE) FillCommands();
  else if (id == TK_IDC_COMMANDS && code == LBN_SELCHANGE) FillKeys();
  else if (id == TK_IDC_ASSIGN && code == BN_CLICKED) {
    DWORD hot = (DWORD)::SendDlgItemMessageW(m_hWnd, TK_IDC_HOTKEY, HKM_GETHOTKEY, 0, 0);
    // The low byte is the virtual key and the high byte the modifiers: Ctrl+S arrives as 0x0253,
    // giving key 0x53 and HOTKEYF_CONTROL. The hot key box is emptied only on success, so a
    // refused key stays visible.
    if (AssignKey(SelectedCommand(), LOBYTE(LOWORD(hot)), HIBYTE(LOWORD(hot))))
      ::SendDlgItemMessageW(m_hWnd, TK_IDC_HOTKEY, HKM_SETHOTKEY, 0, 0);
    FillKeys();
  } else if (id == TK_IDC_REMOVE && code == BN_CLICKED) {
    RemoveKey(SelectedCommand(), (int)::SendDlgItemMessageW(m_hWnd, TK_IDC_KEYS, LB_GETCURSEL, 0, 0));
    FillKeys();
  } else if (id == TK_IDC_RESETALL && code == BN_CLICKED) {
    ResetAll();
    FillKeys();
  } else {
    return CPropertyPage::OnCommand(wParam, lParam);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Options page: the check box of option n has the id TK_IDC_OPTION_FIRST + n.

IMPLEMENT_DYNAMIC(CTkCustomizeOptionsPage, CPropertyPage)

CTkCustomizeOptionsPage::CTkCustomizeOptionsPage(CXTPCommandBars* bars)
    : CPropertyPage(TK_IDD_CUSTOMIZE_OPTIONS), m_pBars(bars) {}
CTkCustomizeOptionsPage::~CTkCustomizeOptionsPage() = default;

BOOL CTkCustomizeOptionsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  for (int option : {1, 2, 3, 4, 7})
    ::CheckDlgButton(m_hWnd, TK_IDC_OPTION_FIRST + option,
                     m_pBars && m_pBars->GetCommandBarsOptions()->GetOption(option) ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

BOOL CTkCustomizeOptionsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Ids below the first option give a negative number and fail the range test, so they go on to
  // the base class.
  int option = (int)LOWORD(wParam) - TK_IDC_OPTION_FIRST;
  if (m_pBars && HIWORD(wParam) == BN_CLICKED && option >= 1 && option <= TK_OPTION_COUNT) {
    // Applied at the click, so closing the sheet with Cancel does not undo it.
    m_pBars->GetCommandBarsOptions()->SetOption(option, ::IsDlgButtonChecked(m_hWnd, LOWORD(wParam)) == BST_CHECKED);
    // A new icon size changes the buttons themselves, so every bar rebuilds them.
    if (option == TK_OPTION_LARGEICONS)
      for (int i = 0; i < m_pBars->GetCount(); ++i) m_pBars->GetAt(i)->RebuildButtons();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------
// Commands page (browse only)

IMPLEMENT_DYNAMIC(CTkCustomizeCommandsPage, CPropertyPage)

CTkCustomizeCommandsPage::CTkCustomizeCommandsPage(CXTPCommandBars* bars)
    : CPropertyPage(TK_IDD_CUSTOMIZE_COMMANDS), m_pBars(bars) {}
CTkCustomizeCommandsPage::~CTkCustomizeCommandsPage() = default;

// This page has a catalog of its own, so menus added to the keyboard page do not appear here.
BOOL CTkCustomizeCommandsPage::AddMenuCategories(UINT menuId) { return m_catalog.AddMenuCategories(menuId); }
void CTkCustomizeCommandsPage::AddAllCommandsCategory(UINT strId) { m_catalog.AddAllCommandsCategory(LoadText(strId)); }
void CTkCustomizeCommandsPage::AddBuiltInMenusCategory(UINT strId) { m_catalog.AddNamedCategory(LoadText(strId)); }
void CTkCustomizeCommandsPage::AddNewMenuCategory(UINT strId) { m_catalog.AddNamedCategory(LoadText(strId)); }

BOOL CTkCustomizeCommandsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, TK_IDC_CATEGORY);
  // Categories must be added before this point, and the list box must keep their order, because
  // its selection index is passed on as the category number.
  for (int i = 0; i < m_catalog.GetCategoryCount(); ++i)
    ::SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)(LPCWSTR)m_catalog.GetCategory(i));
  ::SendMessageW(list, LB_SETCURSEL, 0, 0);
  FillCommands();
  return TRUE;
}

void CTkCustomizeCommandsPage::FillCommands() {
  FillCommandList(::GetDlgItem(m_hWnd, TK_IDC_COMMANDS), m_catalog,
                  (int)::SendDlgItemMessageW(m_hWnd, TK_IDC_CATEGORY, LB_GETCURSEL, 0, 0));
}

BOOL CTkCustomizeCommandsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == TK_IDC_CATEGORY && HIWORD(wParam) == LBN_SELCHANGE) {
    FillCommands();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTkCustomizeSheet, CPropertySheet)

CTkCustomizeSheet::CTkCustomizeSheet(CXTPCommandBars* bars)
    : CPropertySheet(LoadText(TK_IDS_CUSTOMIZE), bars ? bars->GetSite() : nullptr),
      m_commands(bars),
      m_keyboard(bars),
      m_options(bars) {
  // The sheet keeps pointers to the pages, which are its own members and so live as long as it
  // does. The order of the calls is the order of the tabs.
  AddPage(&m_commands);
  AddPage(&m_keyboard);
  AddPage(&m_options);
}

CTkCustomizeSheet::~CTkCustomizeSheet() = default;
