/*
 * Decides where an Edit or data page command goes and whether it is enabled. Activation code fills
 * the slots of NxdEditTargets with the form, Global or script frame, editor, tree, grid or list in
 * use, and most setters clear the slots that contradict the new one. NxdEditRouter runs a command
 * on the window that has the keyboard focus, classified by ClassifyFocus, while most of its enable
 * rules look at the slots once the focus is not an edit control. NxdDataPageCommands does the same
 * for the icon, sort and dataset commands and stores the chosen display in the settings.
 */
#include "NxdEditRouting.h"

#include <mossglen/Helpers.h>
#include <mossglen/SciTE.h>
#include <tk/propgrid.h>

#include "NxdTreeView.h"

namespace {

// The window property holds the enum value itself in place of a handle, so there is nothing to
// free. NxdMarkFocusClass writes it and MarkOf reads it.
const wchar_t kFocusClassProp[] = L"NxdFocusClass";

// Window class names are not case-sensitive, hence the comparison without case. When the call
// fails, as for a null window, the buffer stays zeroed and no real class name matches.
bool HasClass(HWND w, LPCWSTR name) {
  wchar_t cls[64] = {};
  ::GetClassNameW(w, cls, 64);
  return _wcsicmp(cls, name) == 0;
}

// Looks only in the permanent handle map, so no temporary CWnd is made. A control that was never
// attached to a framework object gives false, which is why ClassifyFocus also tests class names
// and marks.
bool IsPermanentKindOf(HWND w, CRuntimeClass* cls) {
  CWnd* wnd = CWnd::FromHandlePermanent(w);
  return wnd && wnd->IsKindOf(cls);
}

// Bit 2 is set in CBS_DROPDOWN (2) and CBS_DROPDOWNLIST (3) but not in CBS_SIMPLE (1). A null
// window gives false, so the result of GetParent can be passed in directly.
bool IsComboWithEdit(HWND w) {
  return w && HasClass(w, L"ComboBox") && (::GetWindowLongPtrW(w, GWL_STYLE) & 2);
}

// A window without the property yields 0.
NxdFocusClass MarkOf(HWND w) { return (NxdFocusClass)(INT_PTR)::GetPropW(w, kFocusClassProp); }

bool WindowExists(CWnd* w) { return w && ::IsWindow(w->GetSafeHwnd()); }

// The selection of an edit control: start and end.
void EditSelection(HWND edit, DWORD& start, DWORD& end) {
  // Zeroed first, so a window that does not answer the message counts as having no selection. The
  // positions come back through the pointers because the message's return value has only 16 bits
  // for each.
  start = end = 0;
  ::SendMessageW(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
}

}  // namespace

void NxdMarkFocusClass(HWND window, NxdFocusClass focusClass) {
  if (window) ::SetPropW(window, kFocusClassProp, (HANDLE)(INT_PTR)focusClass);
}

// The order of the tests matters, since the first match wins. Framework classes and window class
// names catch the common controls; marks identify windows that neither can tell apart.
NxdFocusClass ClassifyFocus(HWND focus) {
  if (!focus || !::IsWindow(focus)) return kFocusNone;
  NxdFocusClass mark = MarkOf(focus);
  if (IsPermanentKindOf(focus, RUNTIME_CLASS(CSciTE)) || mark == kFocusScriptEditor) return kFocusScriptEditor;
  // An edit control: the framework's, or a plain one that is not the field of a combo box.
  if (IsPermanentKindOf(focus, RUNTIME_CLASS(CEdit)) ||
      (HasClass(focus, L"Edit") && !HasClass(::GetParent(focus), L"ComboBox")))
    return kFocusEdit;
  // The field of a combo box, unless attached to a CEdit, was passed over above and goes on to the
  // combo test further down.
  if (IsPermanentKindOf(focus, RUNTIME_CLASS(CNxdTreeView))) return kFocusTree;
  if (IsPermanentKindOf(focus, RUNTIME_CLASS(CListCtrl)) || HasClass(focus, WC_LISTVIEWW))
    return kFocusDataList;
  // Tested after the list view, so a list view control marked as a grid still counts as a data
  // list.
  if (mark == kFocusDataGrid) return kFocusDataGrid;
  if (mark == kFocusDesignCanvas) return kFocusDesignCanvas;
  if (IsComboWithEdit(::GetParent(focus))) return kFocusComboEdit;
  if (IsPermanentKindOf(focus, RUNTIME_CLASS(CXTPPropertyGrid)) || mark == kFocusPropertyGrid)
    return kFocusPropertyGrid;
  return kFocusNone;
}

// ---------------------------------------------------------------------------
// Slots

BOOL NxdEditTargets::IsUsable(INxdDocView* view) {
  // The closing flag is tested before the window, so a view is already out of use while Close All
  // runs, even though its window still exists.
  return view && !view->IsClosing() && ::IsWindow(view->GetHwnd());
}

// Must run before the slot is overwritten, because it compares the frame's active view with the
// window of the view being dropped.
void NxdEditTargets::ResetActiveViewIf(INxdDocView* stored) {
  if (stored && m_shell && m_shell->GetActiveViewHwnd() == stored->GetHwnd()) m_shell->ClearActiveView();
}

void NxdEditTargets::SetActiveFormFrame(INxdDocFrame* frame, INxdDocView* view) {
  // The same pair again changes no slot. So a call with nulls while no form is active leaves the
  // Global and script slots as they are.
  if (frame == m_formFrame && view == m_formView) {
    if (frame && m_shell) m_shell->ResetToolboxPointer();
    return;
  }
  if (!frame) ResetActiveViewIf(m_formView);
  m_formFrame = frame;
  m_formView = view;
  m_globalFrame = nullptr;
  m_globalView = nullptr;
  m_scriptFrame = nullptr;
  m_scriptView = nullptr;
  // Form, Global and script slots exclude each other, and a newly activated document also takes
  // over from the tree.
  m_tree = nullptr;
  if (!frame) {
    m_editor = nullptr;
    m_grid = nullptr;
    m_list = nullptr;
    if (m_shell) m_shell->SetDesignActive(FALSE);
  } else {
    int page = view ? view->GetPage() : -1;
    // Pages 1, 4 and 5 are the Dataset, ServiceObject and DataObject pages, whose grid or list may
    // still be in use. On other pages, or without a view (-1), those slots would point at
    // something not shown.
    if (page != 1 && page != 4 && page != 5) {
      m_grid = nullptr;
      m_list = nullptr;
    }
  }
  if (m_shell) m_shell->ResetToolboxPointer();
}

void NxdEditTargets::SetActiveGlobalFrame(INxdDocFrame* frame, INxdDocView* view) {
  if (frame == m_globalFrame && view == m_globalView) {
    if (frame && m_shell) m_shell->ResetToolboxPointer();
    return;
  }
  if (!frame) ResetActiveViewIf(m_globalView);
  m_formFrame = nullptr;
  m_formView = nullptr;
  m_scriptFrame = nullptr;
  m_scriptView = nullptr;
  m_tree = nullptr;
  m_globalFrame = frame;
  m_globalView = view;
  // With a frame given, the editor, grid and list slots stay as they are; they are emptied only
  // when the Global frame goes.
  if (!frame) {
    m_editor = nullptr;
    m_grid = nullptr;
    m_list = nullptr;
  }
  if (m_shell) m_shell->ResetToolboxPointer();
}

void NxdEditTargets::SetActiveScriptFrame(INxdDocFrame* frame, INxdDocView* view) {
  if (frame == m_scriptFrame && view == m_scriptView) {
    if (frame && m_shell) m_shell->ResetToolboxPointer();
    return;
  }
  if (!frame) ResetActiveViewIf(m_scriptView);
  m_formFrame = nullptr;
  m_formView = nullptr;
  m_globalFrame = nullptr;
  m_globalView = nullptr;
  m_scriptFrame = frame;
  m_scriptView = view;
  m_tree = nullptr;
  // A script view has no data pages, so the grid and list are dropped even on activation. The
  // editor slot goes only with the frame.
  m_grid = nullptr;
  m_list = nullptr;
  if (!frame) m_editor = nullptr;
  if (m_shell) m_shell->ResetToolboxPointer();
}

void NxdEditTargets::SetActiveEditor(CSciTE* editor) {
  if (editor == m_editor) {
    if (editor && m_shell) m_shell->ResetToolboxPointer();
    return;
  }
  // The shell is told before the slot changes. A null editor is passed on too, so the Find or
  // Replace dialog and the insert indicator let go of the old one.
  if (m_shell) {
    m_shell->RetargetFindReplace(editor);
    if (editor) m_shell->ResetToolboxPointer();
    m_shell->UpdateInsertIndicator(editor ? editor->GetSafeHwnd() : nullptr);
  }
  m_editor = editor;
  // The frame slots are kept, because the editor may belong to a page of the active form, Global
  // or script view.
  m_tree = nullptr;
  m_grid = nullptr;
  m_list = nullptr;
}

// Unlike the other setters it clears nothing else, so the document slots survive a move of the
// focus to the tree.
void NxdEditTargets::SetActiveTree(CWnd* tree) {
  if (tree == m_tree) return;
  m_tree = tree;
  if (tree && m_shell) m_shell->ResetToolboxPointer();
}

void NxdEditTargets::SetActiveGrid(INxdDataGrid* grid) {
  if (grid == m_grid) return;
  // Grids and lists belong to the data pages of a form or the Global document, so the script slots
  // are cleared while the form and Global slots stay. The grid and list slots exclude each other.
  m_scriptFrame = nullptr;
  m_scriptView = nullptr;
  m_editor = nullptr;
  m_tree = nullptr;
  m_list = nullptr;
  m_grid = grid;
}

void NxdEditTargets::SetActiveList(HWND list) {
  if (list == m_list) return;
  m_scriptFrame = nullptr;
  m_scriptView = nullptr;
  m_editor = nullptr;
  m_tree = nullptr;
  m_grid = nullptr;
  m_list = list;
}

// ---------------------------------------------------------------------------
// Routing

INxdEditable* NxdEditRouter::DataTarget(BOOL forPaste) {
  // Asks the shell for the active child instead of reading the slots, so the answer follows the
  // window in front.
  INxdDocFrame* child = m_t.m_shell ? m_t.m_shell->GetActiveChild() : nullptr;
  INxdDocView* view = child ? child->GetView() : nullptr;
  if (!view || view->GetDocKind() == kDocScript) return nullptr;
  bool form = view->GetDocKind() == kDocForm;
  int page = view->GetPage();
  int servicePage = form ? 4 : 2, objectPage = form ? 5 : 3, datasetPage = form ? 1 : 0;
  if (page == servicePage) return view->GetServiceObjectList();
  if (page == objectPage) return view->GetDataObjectList();
  // Other commands fall back to the dataset editor on the remaining pages, but Paste does not: on
  // form page 0, Copy gets the dataset editor and Paste gets null.
  if (forPaste && page != datasetPage) return nullptr;
  return view->GetDatasetEditor();
}

// At most one of editor, data and design is set, matching the focus class. Data and design can be
// null even when the class names them, so callers must test them.
NxdEditRouter::Target NxdEditRouter::Resolve(HWND focus, BOOL forPaste) {
  Target t;
  t.focusClass = ClassifyFocus(focus);
  t.hwnd = focus;
  switch (t.focusClass) {
    case kFocusScriptEditor:
      t.editor = static_cast<CSciTE*>(CWnd::FromHandlePermanent(focus));
      // Downgraded to no target when no permanent object exists, so callers can use the editor of
      // a kFocusScriptEditor target without a null test.
      if (!t.editor) t.focusClass = kFocusNone;
      break;
    case kFocusDataList:
    case kFocusDataGrid:
      t.data = DataTarget(forPaste);
      break;
    case kFocusDesignCanvas: {
      INxdDocFrame* child = m_t.m_shell ? m_t.m_shell->GetActiveChild() : nullptr;
      INxdDocView* view = child ? child->GetView() : nullptr;
      t.design = (view && view->GetDocKind() == kDocForm) ? view->GetDesignPage() : nullptr;
      break;
    }
    default:
      break;
  }
  return t;
}

void NxdEditRouter::RunOnEdit(HWND edit, NxdEditCommand command) {
  switch (command) {
    case kEditCopy: ::SendMessageW(edit, WM_COPY, 0, 0); break;
    case kEditCut: ::SendMessageW(edit, WM_CUT, 0, 0); break;
    case kEditPaste: ::SendMessageW(edit, WM_PASTE, 0, 0); break;
    case kEditDelete: {
      DWORD start, end;
      EditSelection(edit, start, end);
      // Without a selection, Delete removes the character after the caret: with the caret at 5,
      // the range 5 to 6 is selected and cleared. At the end of the text the range stays empty and
      // nothing goes.
      if (start == end) {
        ::SendMessageW(edit, EM_SETSEL, start, start + 1);
        ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
      }
      ::SendMessageW(edit, WM_CLEAR, 0, 0);
      break;
    }
    case kEditSelectAll:
      ::SendMessageW(edit, EM_SETSEL, 0, -1);
      ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
      break;
    // A standard edit control keeps one undo step, and undoing again reverses it, so Redo sends
    // the same message.
    case kEditUndo:
    case kEditRedo: ::SendMessageW(edit, EM_UNDO, 0, 0); break;
    default: break;
  }
}

void NxdEditRouter::RunOnEditor(CSciTE* editor, NxdEditCommand command) {
  switch (command) {
    case kEditCopy: editor->Copy(); break;
    case kEditCut: editor->Cut(); break;
    case kEditDelete: editor->Delete(); break;
    case kEditPaste: editor->Paste(); break;
    case kEditSelectAll: editor->SelectAll(); break;
    case kEditUndo:
    // Undo and Redo can change whether the document counts as modified, so the caption with its "
    // *" is refreshed afterwards.
    case kEditRedo: {
      if (command == kEditUndo) editor->Undo();
      else editor->Redo();
      // The caption of the view that holds the editor: directly, or through its page tabs.
      CWnd* parent = editor->GetParent();
      // An editor on a page has the tab control as its parent, and the view is one level further
      // up; in a script view the parent can be the view itself.
      if (parent && HasClass(parent->m_hWnd, WC_TABCONTROLW)) parent = parent->GetParent();
      for (INxdDocView* view : {m_t.m_formView, m_t.m_globalView, m_t.m_scriptView})
        if (view && parent && view->GetHwnd() == parent->m_hWnd) view->RefreshTitle();
      break;
    }
    default: break;
  }
}

void NxdEditRouter::Run(NxdEditCommand command) {
  HWND focus = ::GetFocus();
  if (!focus) return;
  Target t = Resolve(focus, command == kEditPaste);
  // Handled before the switch because only the design canvas knows this command; for other focus
  // classes it does nothing.
  if (command == kEditPasteInPlace) {
    if (t.focusClass == kFocusDesignCanvas && t.design) t.design->PasteComponents(1);
    return;
  }
  switch (t.focusClass) {
    case kFocusScriptEditor: RunOnEditor(t.editor, command); break;
    case kFocusEdit:
    case kFocusComboEdit: RunOnEdit(focus, command); break;
    case kFocusTree:
      if (command == kEditDelete && m_t.m_shell) m_t.m_shell->DeleteSelectedTreeItem();
      break;
    case kFocusDataList:
    case kFocusDataGrid:
    case kFocusDesignCanvas: {
      // Resolve fills design only for the canvas and data only for lists and grids. Paste on the
      // design page arrives at PasteComponents(0), the offset variant.
      INxdEditable* target = t.design ? static_cast<INxdEditable*>(t.design) : t.data;
      if (!target) break;
      switch (command) {
        case kEditCopy: target->Copy(); break;
        case kEditCut: target->Cut(); break;
        case kEditDelete: target->Delete(); break;
        case kEditPaste: target->Paste(); break;
        case kEditSelectAll: target->SelectAll(); break;
        case kEditUndo: target->Undo(); break;
        case kEditRedo: target->Redo(); break;
        default: break;
      }
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Enable rules

BOOL NxdEditRouter::CopyRule(BOOL isCopy) {
  // Cut and Delete pass FALSE and then also need a writable editor or view; Copy works on
  // read-only ones. The slots are tried from the most specific to the document view, and the first
  // one set decides.
  CWnd* focus = CWnd::GetFocus();
  if (IsEditWnd(focus)) {
    DWORD start, end;
    EditSelection(focus->m_hWnd, start, end);
    return end != start;
  }
  if (m_t.m_editor) {
    if (!WindowExists(m_t.m_editor)) return FALSE;
    if (!isCopy && m_t.m_editor->GetReadOnly()) return FALSE;
    return m_t.m_editor->GetSelectionEnd() != m_t.m_editor->GetSelectionStart();
  }
  if (m_t.m_tree) return FALSE;
  if (m_t.m_list)
    return ::IsWindow(m_t.m_list) && ::SendMessageW(m_t.m_list, LVM_GETSELECTEDCOUNT, 0, 0) > 0;
  if (m_t.m_grid) return ::IsWindow(m_t.m_grid->GetHwnd()) && m_t.m_grid->GetSelectedCount() > 0;
  // The first usable view decides, even with FALSE; the Global view is asked only when no form
  // view is usable.
  for (INxdDocView* view : {m_t.m_formView, m_t.m_globalView}) {
    if (!NxdEditTargets::IsUsable(view)) continue;
    if (!isCopy && view->IsReadOnly()) return FALSE;
    return view->CanCopy();
  }
  return FALSE;
}

BOOL NxdEditRouter::DeleteRule() {
  // Enabled without a selection too, since RunOnEdit then deletes the character after the caret.
  if (IsEditWnd(CWnd::GetFocus())) return TRUE;
  if (m_t.m_editor) return WindowExists(m_t.m_editor) && !m_t.m_editor->GetReadOnly();
  if (m_t.m_tree) {
    if (!WindowExists(m_t.m_tree) || !m_t.m_shell) return FALSE;
    int kind = m_t.m_shell->GetSelectedTreeItemKind(m_t.m_tree->m_hWnd);
    return kind == kTreeKindForm || kind == kTreeKindForm2 || kind == kTreeKindScript || kind == kTreeKindWebService;
  }
  return CopyRule(FALSE);
}

BOOL NxdEditRouter::PasteRule(BOOL inPlace) {
  if (IsEditWnd(CWnd::GetFocus())) return m_t.m_shell && m_t.m_shell->HasClipboardText();
  // Tested before the editor and tree slots, because pasting in place concerns the form view
  // alone.
  if (inPlace) {
    INxdDocView* view = m_t.m_formView;
    return NxdEditTargets::IsUsable(view) && !view->IsReadOnly() && view->CanPaste();
  }
  if (m_t.m_editor) return WindowExists(m_t.m_editor) && m_t.m_editor->CanPaste();
  if (m_t.m_tree) return FALSE;
  for (INxdDocView* view : {m_t.m_formView, m_t.m_globalView})
    if (NxdEditTargets::IsUsable(view)) return !view->IsReadOnly() && view->CanPaste();
  return FALSE;
}

BOOL NxdEditRouter::SelectAllRule() {
  CWnd* focus = CWnd::GetFocus();
  if (IsEditWnd(focus)) return focus->GetWindowTextLength() > 0;
  // The property grid and the tree refuse by focus, before the slots are read, since an editor or
  // list slot can still be set from earlier.
  NxdFocusClass cls = ClassifyFocus(focus ? focus->m_hWnd : nullptr);
  if (cls == kFocusPropertyGrid || cls == kFocusTree) return FALSE;
  if (m_t.m_editor) return WindowExists(m_t.m_editor);
  if (m_t.m_list) return ::IsWindow(m_t.m_list) && ::SendMessageW(m_t.m_list, LVM_GETITEMCOUNT, 0, 0) > 0;
  if (m_t.m_grid) return ::IsWindow(m_t.m_grid->GetHwnd()) && m_t.m_grid->GetRowCount() > 0;
  for (INxdDocView* view : {m_t.m_formView, m_t.m_globalView})
    if (NxdEditTargets::IsUsable(view)) return view->CanSelectAll();
  return FALSE;
}

BOOL NxdEditRouter::UndoRedoRule(BOOL redo) {
  HWND focus = ::GetFocus();
  // Uses the same focus resolution as Run, so the state shown belongs to the target the command
  // would reach. No focus resolves to kFocusNone and gives FALSE.
  Target t = Resolve(focus, FALSE);
  switch (t.focusClass) {
    case kFocusScriptEditor: return redo ? t.editor->CanRedo() : t.editor->CanUndo();
    case kFocusEdit:
    // Redo asks the same question as Undo because RunOnEdit sends EM_UNDO for both.
    case kFocusComboEdit: return ::SendMessageW(focus, EM_CANUNDO, 0, 0) != 0;
    case kFocusDataList:
    case kFocusDataGrid: return t.data && (redo ? t.data->CanRedo() : t.data->CanUndo());
    case kFocusDesignCanvas: return t.design && (redo ? t.design->CanRedo() : t.design->CanUndo());
    default: return FALSE;
  }
}

BOOL NxdEditRouter::IsEnabled(NxdEditCommand command) {
  // While all documents are closing, the slots may refer to windows about to go, so no rule is
  // evaluated.
  if (m_t.m_closing) return FALSE;
  switch (command) {
    case kEditCopy: return CopyRule(TRUE);
    case kEditCut: return CopyRule(FALSE);
    case kEditDelete: return DeleteRule();
    case kEditPaste: return PasteRule(FALSE);
    case kEditPasteInPlace: return PasteRule(TRUE);
    case kEditSelectAll: return SelectAllRule();
    case kEditUndo: return UndoRedoRule(FALSE);
    case kEditRedo: return UndoRedoRule(TRUE);
  }
  return FALSE;
}

// ---------------------------------------------------------------------------
// Data page commands

NxdDataPageCommands::PageKind NxdDataPageCommands::GetFocusedDataPage(INxdDataList** list,
                                                                      INxdDatasetEditor** editor) {
  // Cleared first, so each early return leaves the caller with null results.
  if (list) *list = nullptr;
  if (editor) *editor = nullptr;
  HWND focus = ::GetFocus();
  if (!focus || ClassifyFocus(focus) != kFocusDataList) return kNoPage;
  INxdDocFrame* child = m_t.m_shell ? m_t.m_shell->GetActiveChild() : nullptr;
  INxdDocView* view = child ? child->GetView() : nullptr;
  if (!view || view->GetDocKind() == kDocScript) return kNoPage;
  bool form = view->GetDocKind() == kDocForm;
  int page = view->GetPage();
  // Form and Global views number their pages differently: datasets are 1 or 0, service objects 4
  // or 2, data objects 5 or 3. The dataset editor is also a data list, so both results receive the
  // same object.
  if (page == (form ? 1 : 0)) {
    INxdDatasetEditor* e = view->GetDatasetEditor();
    if (!e) return kNoPage;
    if (list) *list = e;
    if (editor) *editor = e;
    return kDatasetPage;
  }
  if (page == (form ? 4 : 2) || page == (form ? 5 : 3)) {
    bool service = page == (form ? 4 : 2);
    INxdDataList* l = service ? view->GetServiceObjectList() : view->GetDataObjectList();
    if (!l) return kNoPage;
    if (list) *list = l;
    return service ? kServicePage : kDataObjectPage;
  }
  return kNoPage;
}

// Returns the address inside m_settings, so Run can write through it and IsChecked can read it;
// null when there is no data page.
int* NxdDataPageCommands::Setting(PageKind page, BOOL sort) {
  switch (page) {
    case kDatasetPage: return sort ? &m_settings.datasetByOrder : &m_settings.datasetBig;
    case kServicePage: return sort ? &m_settings.serviceByOrder : &m_settings.serviceBig;
    case kDataObjectPage: return sort ? &m_settings.dataObjectByOrder : &m_settings.dataObjectBig;
    default: return nullptr;
  }
}

void NxdDataPageCommands::Run(NxdDataPageCommand command) {
  INxdDataList* list = nullptr;
  INxdDatasetEditor* editor = nullptr;
  PageKind page = GetFocusedDataPage(&list, &editor);
  if (page == kNoPage) return;
  switch (command) {
    case kDataViewBigIcon:
    case kDataViewSmallIcon:
    case kDataSortByOrder:
    case kDataSortByName: {
      bool sort = command == kDataSortByOrder || command == kDataSortByName;
      // 1 stands for big icons or sort by order, 0 for small icons or sort by name. IsChecked
      // reads the values the same way.
      int value = (command == kDataViewBigIcon || command == kDataSortByOrder) ? 1 : 0;
      if (command == kDataViewBigIcon) list->ViewBigIcon();
      else if (command == kDataViewSmallIcon) list->ViewSmallIcon();
      else if (command == kDataSortByOrder) list->SortByOrder();
      else list->SortByName();
      *Setting(page, sort) = value;
      // Comes after the setting is stored, so the options written include the new choice.
      if (m_t.m_shell) m_t.m_shell->SaveOptions();
      break;
    }
    default:
      // The service and data object pages give a list but no editor, so the dataset commands end
      // here for them.
      if (!editor) return;
      if (command == kDataEditXPath) editor->EditXPathMap();
      else if (command == kDataAddPivot) editor->EditPivotDataset(1);
      else if (command == kDataEditPivot) editor->EditPivotDataset(0);
      else if (command == kDataEditGroup) editor->EditGroupDataset();
      else if (command == kDataContentsEditor) editor->EditContents();
      break;
  }
}

BOOL NxdDataPageCommands::IsEnabled(NxdDataPageCommand command) {
  if (m_t.m_closing) return FALSE;
  // Depends on the order of the enum: the view and sort commands must not come after
  // kDataSortByName, nor the dataset commands before it.
  if (command <= kDataSortByName) return TRUE;
  INxdDatasetEditor* editor = nullptr;
  return GetFocusedDataPage(nullptr, &editor) == kDatasetPage && editor && editor->HasCurrentDataset();
}

BOOL NxdDataPageCommands::IsChecked(NxdDataPageCommand command) {
  bool sort = command == kDataSortByOrder || command == kDataSortByName;
  int* setting = Setting(GetFocusedDataPage(), sort);
  // Without a focused data page the value is 0, so small icons and sort by name show as checked.
  int value = setting ? *setting : 0;
  return (command == kDataViewBigIcon || command == kDataSortByOrder) ? value == 1 : value == 0;
}
