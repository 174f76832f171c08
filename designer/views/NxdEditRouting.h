// The main frame's edit targets and the Edit commands: the ten slots that
// say which document, editor, tree, grid or list last reported itself
// active, their setters, the routing of Copy, Cut, Delete, Paste, Paste in
// place, Select All, Undo and Redo by the class of the focused window, their
// enable rules, and the view, sort and dataset commands of the data pages.
#pragma once
#include "NxdDocTargets.h"

class CSciTE;

// The kinds of focused window the Edit commands tell apart, in the order
// they are tested.
enum NxdFocusClass {
  kFocusNone = 0,
  kFocusScriptEditor,
  kFocusEdit,
  kFocusTree,
  kFocusDataList,
  kFocusDataGrid,
  kFocusDesignCanvas,
  kFocusComboEdit,
  kFocusPropertyGrid,
};

// Windows of the designer's own classes that the framework's run-time
// classes do not name (the dataset grid, the design canvas) mark themselves
// when they are made.
void NxdMarkFocusClass(HWND window, NxdFocusClass focusClass);
NxdFocusClass ClassifyFocus(HWND focus);

enum NxdEditCommand { kEditCopy, kEditCut, kEditDelete, kEditPaste, kEditPasteInPlace, kEditSelectAll, kEditUndo, kEditRedo };

// The edit-target slots and their setters.
class NxdEditTargets {
 public:
  explicit NxdEditTargets(INxdShellFrame* shell) : m_shell(shell) {}

  void SetActiveFormFrame(INxdDocFrame* frame, INxdDocView* view);
  void SetActiveGlobalFrame(INxdDocFrame* frame, INxdDocView* view);
  void SetActiveScriptFrame(INxdDocFrame* frame, INxdDocView* view);
  void SetActiveEditor(CSciTE* editor);
  void SetActiveTree(CWnd* tree);
  void SetActiveGrid(INxdDataGrid* grid);
  void SetActiveList(HWND list);

  // A view counts when its slot is set, it is not closing and its window exists.
  static BOOL IsUsable(INxdDocView* view);

  INxdDocFrame* m_formFrame = nullptr;
  INxdDocView* m_formView = nullptr;
  INxdDocFrame* m_globalFrame = nullptr;
  INxdDocView* m_globalView = nullptr;
  INxdDocFrame* m_scriptFrame = nullptr;
  INxdDocView* m_scriptView = nullptr;
  CSciTE* m_editor = nullptr;
  CWnd* m_tree = nullptr;
  INxdDataGrid* m_grid = nullptr;
  HWND m_list = nullptr;
  // Set while the frame closes all documents.
  BOOL m_closing = FALSE;
  INxdShellFrame* m_shell;

 private:
  void ResetActiveViewIf(INxdDocView* stored);
};

// The Edit commands and their enable rules.
class NxdEditRouter {
 public:
  explicit NxdEditRouter(NxdEditTargets& targets) : m_t(targets) {}

  // The command on whatever has the focus (nothing without a focus).
  void Run(NxdEditCommand command);
  // The update rule of the command.
  BOOL IsEnabled(NxdEditCommand command);

 private:
  struct Target {
    NxdFocusClass focusClass = kFocusNone;
    HWND hwnd = nullptr;
    CSciTE* editor = nullptr;
    INxdEditable* data = nullptr;
    INxdDesignPage* design = nullptr;
  };
  Target Resolve(HWND focus, BOOL forPaste);
  INxdEditable* DataTarget(BOOL forPaste);
  void RunOnEdit(HWND edit, NxdEditCommand command);
  void RunOnEditor(CSciTE* editor, NxdEditCommand command);
  BOOL CopyRule(BOOL isCopy);
  BOOL DeleteRule();
  BOOL PasteRule(BOOL inPlace);
  BOOL SelectAllRule();
  BOOL UndoRedoRule(BOOL redo);
  NxdEditTargets& m_t;
};

// The view, sort and dataset commands of the data pages' pop-up menu.
enum NxdDataPageCommand {
  kDataViewBigIcon,
  kDataViewSmallIcon,
  kDataSortByOrder,
  kDataSortByName,
  kDataEditXPath,
  kDataAddPivot,
  kDataEditPivot,
  kDataEditGroup,
  kDataContentsEditor,
};

// The display settings of the three data lists (1 big icons / by order).
// The dataset list's are the options viewdsbig and sortdsorder; the object
// lists' start at 1 and are kept while the program runs.
struct NxdDataListSettings {
  int datasetBig = 1, datasetByOrder = 1;
  int serviceBig = 1, serviceByOrder = 1;
  int dataObjectBig = 1, dataObjectByOrder = 1;
};

class NxdDataPageCommands {
 public:
  NxdDataPageCommands(NxdEditTargets& targets, NxdDataListSettings& settings) : m_t(targets), m_settings(settings) {}

  enum PageKind { kNoPage, kDatasetPage, kServicePage, kDataObjectPage };
  // The data page of the active child whose list has the focus.
  PageKind GetFocusedDataPage(INxdDataList** list = nullptr, INxdDatasetEditor** editor = nullptr);
  void Run(NxdDataPageCommand command);
  BOOL IsEnabled(NxdDataPageCommand command);
  // The check mark of the view and sort commands.
  BOOL IsChecked(NxdDataPageCommand command);

 private:
  int* Setting(PageKind page, BOOL sort);
  NxdEditTargets& m_t;
  NxdDataListSettings& m_settings;
};
