// The rules of the project explorer's tree commands, without windows: which
// command is enabled for the selected item, which entries the context menu
// gets for an item, what Edit does with an item, the find box's text match
// and renaming a file without losing it. The bar fills the item's state from
// its trees and records and asks these rules.
#pragma once
#include <mfclayer.h>

#include <vector>

// What the rules look at of the current tree and its selected item.
struct NxdItemState {
  BOOL hasTree = FALSE;      // a current tree exists
  int treeType = -1;         // 0 Applications, 1 Data, 2 Global, 3 Web Service
  BOOL treeEmpty = FALSE;    // the current tree has no items
  BOOL hasItem = FALSE;      // the tree has a selected item
  int kind = -1;             // its kind
  BOOL hasRecord = FALSE;    // the item carries its form, script or file record
  BOOL isOpen = FALSE;       // the item's document is open in an editor
  BOOL isModified = FALSE;   // that editor has unsaved changes (an editor without a view counts as changed)
  BOOL isCheckedOut = FALSE; // the item is checked out (source control)
  BOOL focusInEdit = FALSE;  // the focus is in an edit control
  // The context menu's extra facts.
  CString groupType;         // the type of the item's application group ("Form", "js", "file")
  BOOL hasImagesItem = FALSE;  // an "Images" item (kind 11) lies below the item
  BOOL formInfoLoaded = FALSE; // the form's information was read
  // Source control: a client is loaded and the option UseSCM is on; its Type.
  BOOL useScm = FALSE;
  CString scmType;

  BOOL IsClearCase() const { return useScm && scmType.CompareNoCase(L"ClearCase") == 0; }
};

// One entry of a popup menu: a command with its text, or a separator (id 0).
struct NxdMenuEntry {
  UINT id = 0;
  CString text;
  NxdMenuEntry() = default;
  NxdMenuEntry(UINT i, LPCWSTR t) : id(i), text(t ? t : L"") {}
  BOOL IsSeparator() const { return id == 0; }
};
typedef std::vector<NxdMenuEntry> NxdMenu;

// What Edit does with an item.
enum NxdEditActionKind {
  kEditNothing = 0,
  kEditOpenForm,       // the form of the item opens (or comes to the front)
  kEditOpenScript,     // the script file opens
  kEditShowGlobal,     // the item is shown in the Global document
  kEditRunEditor,      // a modal editor of the Start XML runs
};

// The modal editors of the Start XML that Edit runs (the application
// configuration's dialogs).
enum NxdItemEditor {
  kEditorNone = 0,
  kEditorAppGroup,     // application group (the item's text)
  kEditorNewAppGroup,  // a new application group (no item)
  kEditorDataGroup,    // data group (the item's text)
  kEditorNewDataGroup, // a new data group (no item)
  kEditorGlobalVar,    // global variables (tree, item and text)
  kEditorMdi,          // MDI information (the kind and the item's text)
  kEditorImageRes,     // image resources
  kEditorProtocol,     // protocols (14 to 16: with the protocol id)
  kEditorStyle,        // styles (22: with the style name)
  kEditorMenu,
  kEditorDomain,
  kEditorUserColor,
  kEditorExtapis,
};

struct NxdEditAction {
  int action = kEditNothing;
  int editor = kEditorNone;
};

// Where the item stands, for Edit.
struct NxdEditPlace {
  BOOL belowForm = FALSE;       // an ancestor is a form (kind 1 or 2)
  BOOL belowShortcut = FALSE;   // an ancestor is a shortcut (kind 28)
  BOOL belowComponent = FALSE;  // an ancestor is a component (kind 6)
  BOOL belowImages = FALSE;     // an ancestor (or the item) is an "Images" item (kind 11)
};

class NxdTreeCommandRules {
 public:
  // Whether the command is enabled: Edit, Properties, Copy Item text, Save,
  // Save As, Rename, Open, Close, Refresh, Refresh (filtered) and Delete
  // follow their rules; any other command is not one of the tree's (FALSE).
  static BOOL IsEnabled(UINT command, const NxdItemState& state);
  // Whether the command is one of those IsEnabled decides.
  static BOOL IsTreeCommand(UINT command);
  // Appends the entries of the item's kind (and of source control) to the
  // base menu.
  static void AddItemEntries(NxdMenu& menu, const NxdItemState& state);
  // What Edit does with a selected item of the kind in the tree.
  static NxdEditAction EditAction(int kind, int treeType, const NxdEditPlace& place);
  // What Edit does without a selected item (a project is open).
  static NxdEditAction EditActionWithoutItem(int treeType);
  // The find box's match: the text is at least as long as the searched text
  // and holds it, letter case ignored. An empty searched text matches nothing.
  static BOOL TextContains(LPCWSTR text, LPCWSTR searched);
};

// Renames (moves) a file: the old file goes only once the new one is
// complete. A new path equal to the old one (letter case ignored) changes
// nothing but the letter case. 1 when done, else 0 with the system's reason
// in error; the old file is then untouched.
int NxdMoveFile(LPCWSTR oldPath, LPCWSTR newPath, CString& error);

// Two paths name the same file (letter case ignored; "/" read as "\").
BOOL NxdSamePath(LPCWSTR a, LPCWSTR b);
