// The rules of the project explorer's tree commands.
#include "NxdTreeCommands.h"

#include <qz/QzBaseLib.h>

#include "NxdBarProject.h"

namespace {

BOOL IsOneOf(int kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (k == kind) return TRUE;
  return FALSE;
}

BOOL IsFormKind(int kind) { return kind == 1 || kind == 2; }

// Without a selected item Edit is open only in an empty Applications tree, the case for which
// EditActionWithoutItem starts a new application group.
BOOL EditEnabled(const NxdItemState& s) {
  if (!s.hasTree) return FALSE;
  if (!s.hasItem) return s.treeType == kTreeApplications && s.treeEmpty;
  // The initial kind -1 is refused here too. EditAction is not bound to this range: it also has
  // answers for 14 and for 47 to 50, so a change to one list does not carry over to the other.
  if (s.kind < 0 || s.kind > 36 || IsOneOf(s.kind, {14, 19, 20, 32})) return FALSE;
  if (s.kind == 8 || s.kind == 9) return s.treeType == kTreeApplications || s.treeType == kTreeGlobal;
  return TRUE;
}

// Forms and kind 7 need unsaved changes, while an open item of kind 55 can be saved at any time.
BOOL SaveEnabled(const NxdItemState& s) {
  if (s.treeType != kTreeApplications || !s.hasItem || !s.isOpen) return FALSE;
  if (IsFormKind(s.kind) || s.kind == 7) return s.isModified;
  return s.kind == 55;
}

BOOL DeleteEnabled(const NxdItemState& s) {
  // Tested before the item, so Delete stays enabled in an edit control even when the tree has no
  // selection.
  if (s.focusInEdit) return TRUE;
  if (!s.hasItem) return FALSE;
  // Being checked out blocks deletion only under ClearCase; with another scmType, a closed form
  // that is checked out can still be deleted.
  if (IsFormKind(s.kind)) return !s.isOpen && !(s.IsClearCase() && s.isCheckedOut);
  // An open item of these kinds can be deleted only when it carries no record; a closed one can be
  // deleted either way.
  if (s.kind == 7 || s.kind == 55) return !s.isOpen || !s.hasRecord;
  return s.kind == 37;
}

// Refresh and Refresh (filtered) share this list, although AddKindEntries offers the filtered
// entry for kind 18 alone.
const int kRefreshKinds[] = {0, 1, 2, 3, 5, 7, 8, 11, 13, 17, 18, 19, 21, 23, 24, 25, 27, 29, 31, 37, 47, 49};

BOOL RefreshEnabled(const NxdItemState& s) {
  if (!s.hasItem) return FALSE;
  for (int k : kRefreshKinds)
    if (k == s.kind) return TRUE;
  return FALSE;
}

void Separator(NxdMenu& menu) { menu.push_back(NxdMenuEntry(0, L"")); }
void Entry(NxdMenu& menu, UINT id, LPCWSTR text) { menu.push_back(NxdMenuEntry(id, text)); }

// Windows menus show the part after the tab as the shortcut; the text itself binds no key.
const LPCWSTR kDeleteText = L"&Delete\tDel";

// A web service's Delete goes right after Close, with a separator before Close.
void InsertWebServiceDelete(NxdMenu& menu) {
  for (size_t i = 0; i < menu.size(); ++i) {
    if (menu[i].id != ID_NXD_CLOSE_ITEM) continue;
    // Delete goes in first because that leaves Close at index i for the separator test below. With
    // Open, Close, Refresh and i = 1, the menu becomes Open, Close, Delete, Refresh and then Open,
    // separator, Close, Delete, Refresh.
    menu.insert(menu.begin() + (long)i + 1, NxdMenuEntry(ID_NXD_DELETE_ITEM, kDeleteText));
    // The test for i == 0 must come first, since menu[i - 1] has no entry to read there; a Close
    // at the top gets a separator above it.
    if (i == 0 || !menu[i - 1].IsSeparator()) menu.insert(menu.begin() + (long)i, NxdMenuEntry(0, L""));
    // The insertions shift the entries, so going on with the loop could meet the same Close again
    // and add a second Delete.
    return;
  }
  // A base menu without Close gets Delete at its end, in a group of its own.
  Separator(menu);
  Entry(menu, ID_NXD_DELETE_ITEM, kDeleteText);
}

void AddKindEntries(NxdMenu& menu, const NxdItemState& s) {
  switch (s.kind) {
    case 0:
      if (!s.hasImagesItem) {
        Separator(menu);
        Entry(menu, ID_NXD_ADD_IMAGE, L"Add Image");
      }
      Separator(menu);
      Entry(menu, ID_NXD_DEPLOY, L"Deploy");
      break;
    case 1:
    case 2:
      if (s.hasRecord) {
        Separator(menu);
        Entry(menu, ID_NXD_ITEM_PROPERTIES, L"Properties");
      }
      Separator(menu);
      Entry(menu, ID_NXD_DELETE_ITEM, kDeleteText);
      Separator(menu);
      Entry(menu, ID_NXD_DEPLOY, L"Deploy");
      // A missing Images item counts only once the form's information has been read; until then
      // Add Image is held back.
      if (s.formInfoLoaded && !s.hasImagesItem) {
        Separator(menu);
        Entry(menu, ID_NXD_ADD_IMAGE, L"Add Image");
      }
      break;
    case 7:
      // Kind 7 gets entries of its own only in a "js" group, in any letter case; in other groups
      // the base menu stays as it is.
      if (s.groupType.CompareNoCase(L"js") != 0) break;
      Separator(menu);
      Entry(menu, ID_NXD_DELETE_ITEM, kDeleteText);
      Separator(menu);
      Entry(menu, ID_NXD_DEPLOY, L"Deploy");
      break;
    case 11:
    case 31:
      Separator(menu);
      Entry(menu, ID_NXD_DEPLOY, L"Deploy");
      break;
    case 18:
      // No separator precedes this entry, so it joins the last group of the base menu.
      Entry(menu, ID_NXD_REFRESH_FILTERED, L"Refresh (&filtered)");
      break;
    case 19:
      Entry(menu, ID_NXD_EXECUTE_SERVICE, L"Execute Service\tCtrl+F8");
      break;
    case 37:
      InsertWebServiceDelete(menu);
      Separator(menu);
      Entry(menu, ID_NXD_ITEM_PROPERTIES, L"Properties");
      break;
    default:
      break;
  }
}

void AddScmEntries(NxdMenu& menu, const NxdItemState& s) {
  Separator(menu);
  Entry(menu, ID_NXD_SCM_CHECKIN, L"Check In");
  Entry(menu, ID_NXD_SCM_CHECKOUT, L"Check Out");
  Entry(menu, ID_NXD_SCM_UNDO_CHECKOUT, L"Undo Check Out");
  Separator(menu);
  Entry(menu, ID_NXD_SCM_ADD, L"Add To Source Control");
  // With no selection the kind becomes -1, which passes the test for 0 below and so gets the full
  // list. Only an application group stops after Add To Source Control.
  int kind = s.hasTree && s.hasItem ? s.kind : -1;
  if (kind == 0) return;
  Entry(menu, ID_NXD_SCM_REMOVE, L"Remove From Source Control");
  Separator(menu);
  if (s.IsClearCase()) Entry(menu, ID_NXD_SCM_VERSION_TREE, L"Show Version Tree");
  Entry(menu, ID_NXD_SCM_HISTORY, L"Show Histroy");
  Entry(menu, ID_NXD_SCM_DIFF, L"Show Differences");
}

NxdEditAction Action(int action, int editor = kEditorNone) {
  NxdEditAction a;
  a.action = action;
  a.editor = editor;
  return a;
}

// Kind 3 (and 4 once it stands for its form's dataset): the form's dataset
// page, or the Global document.
NxdEditAction DatasetAction(int treeType) {
  if (treeType == kTreeApplications) return Action(kEditOpenForm);
  if (treeType == kTreeGlobal) return Action(kEditShowGlobal);
  return Action(kEditNothing);
}

}  // namespace

// These cases must match those of IsEnabled. Its FALSE can mean either a disabled command or a
// foreign one, and this method tells the two apart.
BOOL NxdTreeCommandRules::IsTreeCommand(UINT command) {
  switch (command) {
    case ID_NXD_EDIT_ITEM: case ID_NXD_ITEM_PROPERTIES: case ID_NXD_COPY_ITEM_TEXT: case ID_NXD_SAVE_ITEM:
    case ID_NXD_SAVE_ITEM_AS: case ID_NXD_RENAME_ITEM: case ID_NXD_OPEN_ITEM: case ID_NXD_CLOSE_ITEM:
    case ID_NXD_REFRESH: case ID_NXD_REFRESH_FILTERED: case ID_NXD_DELETE_ITEM:
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL NxdTreeCommandRules::IsEnabled(UINT command, const NxdItemState& s) {
  switch (command) {
    case ID_NXD_EDIT_ITEM:
      return EditEnabled(s);
    case ID_NXD_ITEM_PROPERTIES:
    case ID_NXD_COPY_ITEM_TEXT:
      return s.hasTree && s.hasItem;
    case ID_NXD_SAVE_ITEM:
      return SaveEnabled(s);
    case ID_NXD_SAVE_ITEM_AS:
    case ID_NXD_RENAME_ITEM:
    case ID_NXD_OPEN_ITEM:
      // Whether the document is already open plays no part here, unlike for Close, which requires
      // it and also accepts kind 55.
      return s.treeType == kTreeApplications && s.hasItem && (IsFormKind(s.kind) || s.kind == 7);
    case ID_NXD_CLOSE_ITEM:
      return s.treeType == kTreeApplications && s.hasItem && IsOneOf(s.kind, {1, 2, 7, 55}) && s.isOpen;
    case ID_NXD_REFRESH:
    case ID_NXD_REFRESH_FILTERED:
      return RefreshEnabled(s);
    case ID_NXD_DELETE_ITEM:
      return DeleteEnabled(s);
    default:
      return FALSE;
  }
}

void NxdTreeCommandRules::AddItemEntries(NxdMenu& menu, const NxdItemState& s) {
  if (s.hasTree && s.hasItem) AddKindEntries(menu, s);
  // Source control entries depend on useScm alone, so they are added even without a tree or a
  // selected item.
  if (s.useScm) AddScmEntries(menu, s);
}

// The answer rests on kind, tree and place alone; whether Edit is enabled at all is decided
// separately by EditEnabled.
NxdEditAction NxdTreeCommandRules::EditAction(int kind, int treeType, const NxdEditPlace& place) {
  switch (kind) {
    case 0:
      return Action(kEditRunEditor, kEditorAppGroup);
    case 1: case 2: case 5: case 6:
      return Action(kEditOpenForm);
    case 3: case 4:
      return DatasetAction(treeType);
    case 7: case 10:
      // A script item inside a form has no file of its own to open here, so its form opens
      // instead.
      if (treeType == kTreeApplications) return Action(place.belowForm ? kEditOpenForm : kEditOpenScript);
      if (treeType == kTreeGlobal) return Action(kEditShowGlobal);
      return Action(kEditNothing);
    case 8: case 9:
      if (treeType == kTreeApplications) return Action(kEditOpenForm);
      if (treeType == kTreeGlobal) return Action(kEditRunEditor, place.belowShortcut ? kEditorMdi : kEditorGlobalVar);
      return Action(kEditNothing);
    case 11: case 12:
      return place.belowImages ? Action(kEditRunEditor, kEditorImageRes) : Action(kEditNothing);
    case 13: case 14: case 15: case 16:
      return Action(kEditRunEditor, kEditorProtocol);
    case 17: case 18:
      return Action(kEditRunEditor, kEditorDataGroup);
    case 21: case 22:
      return Action(kEditRunEditor, kEditorStyle);
    case 23:
      return Action(kEditRunEditor, kEditorMenu);
    case 24: case 25: case 26: case 27: case 28: case 29: case 30:
      return Action(kEditRunEditor, kEditorMdi);
    case 31:
      return Action(kEditRunEditor, kEditorDomain);
    case 33: case 34:
      return Action(kEditRunEditor, kEditorUserColor);
    case 35: case 36:
      return Action(kEditRunEditor, kEditorExtapis);
    case 47: case 48: case 49: case 50:
      // Every tree but Global leads to the form, whereas kinds 7 to 10 answer nothing outside
      // Applications and Global.
      return Action(treeType == kTreeGlobal ? kEditShowGlobal : kEditOpenForm);
    default:
      return Action(kEditNothing);
  }
}

NxdEditAction NxdTreeCommandRules::EditActionWithoutItem(int treeType) {
  if (treeType == kTreeApplications) return Action(kEditRunEditor, kEditorNewAppGroup);
  if (treeType == kTreeData) return Action(kEditRunEditor, kEditorNewDataGroup);
  return Action(kEditNothing);
}

BOOL NxdTreeCommandRules::TextContains(LPCWSTR text, LPCWSTR searched) {
  if (!text || !searched || !*searched) return FALSE;
  CString t(text), s(searched);
  if (t.GetLength() < s.GetLength()) return FALSE;
  t.MakeLower();
  s.MakeLower();
  // A match at the very start has index 0, hence >= 0: "BUT" in "Button0" is found at 0 and
  // counts.
  return t.Find(s) >= 0;
}

// Only the text is compared: "C:/a/F.xml" equals "c:\A\f.xml", but relative parts such as ".." are
// not resolved. A null path equals nothing, not even another null.
BOOL NxdSamePath(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return FALSE;
  CString x(a), y(b);
  x.Replace(L'/', L'\\');
  y.Replace(L'/', L'\\');
  return x.CompareNoCase(y) == 0;
}

int NxdMoveFile(LPCWSTR oldPath, LPCWSTR newPath, CString& error) {
  error.Empty();
  if (!oldPath || !*oldPath || !newPath || !*newPath) {
    error = QzSysErrorStr(ERROR_INVALID_NAME).GetString();
    return 0;
  }
  // Identical paths succeed before the disk is looked at, so 1 here does not prove that the file
  // exists.
  if (wcscmp(oldPath, newPath) == 0) return 1;
  if (::GetFileAttributesW(oldPath) == INVALID_FILE_ATTRIBUTES) {
    error = QzSysErrorStr(::GetLastError()).GetString();
    return 0;
  }
  // A move between volumes copies first and removes the old file only after
  // the copy is complete; the user agreed to replace an existing target.
  DWORD flags = MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
  // For a change of letter case, such as form.xml to Form.xml, the target is the file itself, so
  // nothing needs replacing. Without the flag the move fails if a different file holds the new
  // name.
  if (!NxdSamePath(oldPath, newPath)) flags |= MOVEFILE_REPLACE_EXISTING;
  if (!::MoveFileExW(oldPath, newPath, flags)) {
    // The error code is read straight after the failed move, because a later system call could
    // overwrite it.
    error = QzSysErrorStr(::GetLastError()).GetString();
    return 0;
  }
  return 1;
}
