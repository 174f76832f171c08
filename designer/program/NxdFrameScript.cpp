// The main frame's script editor commands: search, bookmarks, brace matching, the script services of the views, printing and the file's read-only state.
#include "NxdFrameScript.h"

#include <commctrl.h>
#include <mossglen/SciDialogs.h>
#include <mossglen/SciTE.h>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdChildView.h"
#include "NxdDlgContentsEdit.h"
#include "NxdEditorView.h"
#include "NxdProjectItems.h"
#include "NxdScriptCommands.h"
#include "NxdScriptDoc.h"
#include "NxdSearchHistory.h"
#include "resource.h"

namespace {

// The editor's reference to the find text its dialogs write back; the
// control library keeps it for its own dialogs.
struct SearchTextAccess : CSciTE {
  // Naming the member through a derived struct gives access to it even where it is protected. The
  // result is still a pointer to a member of CSciTE, so it can be applied to an ordinary CSciTE
  // and no SearchTextAccess object is needed.
  static CString* CSciTE::*Member() { return &SearchTextAccess::m_pSearchText; }
};

void SetSearchTextOf(CSciTE* editor, CString* text) {
  // The editor receives the string's address, not a copy, so the string must live as long as the
  // editor may use it.
  if (editor) editor->*SearchTextAccess::Member() = text;
}

// The library's resources while its dialog templates are loaded.
class LibraryResources {
 public:
  // The previous handle is restored by the destructor, so each way out of the enclosing scope, a
  // failed dialog creation included, gives the program its own resources back.
  LibraryResources() : m_old(AfxGetResourceHandle()) { AfxSetResourceHandle(MossglenInstance()); }
  ~LibraryResources() { AfxSetResourceHandle(m_old); }

 private:
  HINSTANCE m_old;
};

BOOL InContentsEditDialog(CSciTE* editor) {
  // Only the direct parent is examined, and FromHandlePermanent finds it only if an MFC object is
  // already attached; otherwise the cast receives null and the answer is FALSE.
  CWnd* parent = CWnd::FromHandlePermanent(::GetParent(editor->m_hWnd));
  return dynamic_cast<CDlgContentsEdit*>(parent) != nullptr;
}

CWnd* ViewWindow(INxdDocView* view) { return view ? CWnd::FromHandlePermanent(view->GetHwnd()) : nullptr; }

// In "C:\a\b.txt" the last backslash is at 4, so Mid(5) gives "b.txt". Without a backslash
// ReverseFind returns -1 and Mid(0) keeps the whole text.
CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

// Takes the pointer by reference and leaves it null, so a second call does nothing and a later
// command can create the dialog anew. The window is destroyed before the object is deleted, so
// that messages sent during destruction still reach a live object.
template <class Dialog>
void CloseDialog(Dialog*& dialog) {
  if (!dialog) return;
  if (dialog->GetSafeHwnd()) {
    if (dialog->IsWindowVisible()) dialog->ShowWindow(SW_HIDE);
    dialog->DestroyWindow();
  }
  delete dialog;
  dialog = nullptr;
}

// The order gives the values 0 to 3 that RunScriptService takes as its kind.
enum ScriptService { kServiceMembers, kServiceParameters, kServiceComment, kServiceDescription };

}  // namespace

BEGIN_MESSAGE_MAP(NxdFrameScript, CCmdTarget)
  ON_COMMAND(ID_EDIT_FIND, &NxdFrameScript::OnEditFind)
  ON_COMMAND(ID_FIND_NEXT, &NxdFrameScript::OnEditFindNext)
  ON_COMMAND(ID_FIND_PREV, &NxdFrameScript::OnEditFindPrevious)
  ON_COMMAND(ID_FIND_WORD, &NxdFrameScript::OnEditFindWord)
  ON_COMMAND(ID_EDIT_REPLACE, &NxdFrameScript::OnEditReplace)
  ON_COMMAND(ID_GOTO_LINE, &NxdFrameScript::OnEditGotoLine)
  ON_COMMAND(ID_TOGGLE_BOOKMARK, &NxdFrameScript::OnToggleBookmark)
  ON_COMMAND(ID_CLEAR_BOOKMARKS, &NxdFrameScript::OnClearBookmarks)
  ON_COMMAND(ID_NEXT_BOOKMARK, &NxdFrameScript::OnNextBookmark)
  ON_COMMAND(ID_PREV_BOOKMARK, &NxdFrameScript::OnPreviousBookmark)
  ON_COMMAND(ID_MATCH_BRACE, &NxdFrameScript::OnMatchBrace)
  ON_COMMAND(ID_LIST_MEMBERS, &NxdFrameScript::OnListMembers)
  ON_COMMAND(ID_PARAMETER_INFO, &NxdFrameScript::OnParameterInfo)
  ON_COMMAND(ID_BLOCK_COMMENT, &NxdFrameScript::OnBlockComment)
  ON_COMMAND(ID_FUNCTION_DESCRIPTION, &NxdFrameScript::OnInputFunctionDescription)
  ON_COMMAND(ID_REFRESH_FILE_STATUS, &NxdFrameScript::OnRefreshFileStatus)
  ON_COMMAND(ID_FILE_PRINT, &NxdFrameScript::OnFilePrint)
  ON_COMMAND(ID_EDIT_CLEAR_ALL, &NxdFrameScript::OnClearOutput)
  ON_COMMAND(ID_HELP, &NxdFrameScript::OnHelp)
  ON_COMMAND(ID_FILE_PRINT_SETUP, &NxdFrameScript::OnPageSetup)
  ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, &NxdFrameScript::OnUpdateEditorRule)
  ON_UPDATE_COMMAND_UI(ID_FIND_NEXT, &NxdFrameScript::OnUpdateEditorRule)
  ON_UPDATE_COMMAND_UI(ID_FIND_PREV, &NxdFrameScript::OnUpdateEditorRule)
  ON_UPDATE_COMMAND_UI(ID_FIND_WORD, &NxdFrameScript::OnUpdateEditorRule)
  ON_UPDATE_COMMAND_UI(ID_EDIT_REPLACE, &NxdFrameScript::OnUpdateReplace)
  ON_UPDATE_COMMAND_UI(ID_GOTO_LINE, &NxdFrameScript::OnUpdateEditorRule)
  ON_UPDATE_COMMAND_UI(ID_TOGGLE_BOOKMARK, &NxdFrameScript::OnUpdateEditorRule)
  ON_UPDATE_COMMAND_UI(ID_CLEAR_BOOKMARKS, &NxdFrameScript::OnUpdateEditorRule)
  ON_UPDATE_COMMAND_UI(ID_NEXT_BOOKMARK, &NxdFrameScript::OnUpdateEditorRule)
  ON_UPDATE_COMMAND_UI(ID_PREV_BOOKMARK, &NxdFrameScript::OnUpdateEditorRule)
  ON_UPDATE_COMMAND_UI(ID_MATCH_BRACE, &NxdFrameScript::OnUpdateEditorRule)
  ON_UPDATE_COMMAND_UI(ID_LIST_MEMBERS, &NxdFrameScript::OnUpdateScriptPageRule)
  ON_UPDATE_COMMAND_UI(ID_PARAMETER_INFO, &NxdFrameScript::OnUpdateScriptPageRule)
  ON_UPDATE_COMMAND_UI(ID_BLOCK_COMMENT, &NxdFrameScript::OnUpdateScriptPageRule)
  ON_UPDATE_COMMAND_UI(ID_REFRESH_FILE_STATUS, &NxdFrameScript::OnUpdateReadOnlyRule)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, &NxdFrameScript::OnUpdatePrint)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_SETUP, &NxdFrameScript::OnUpdatePageSetup)
END_MESSAGE_MAP()

NxdFrameScript::~NxdFrameScript() {
  // The editors' subclass data is a raw pointer to this object. It must be removed from each
  // window that still exists, or that window's next message would call into freed memory.
  CloseFindReplaceDialogs();
  for (HWND w : m_watched)
    if (::IsWindow(w)) ::RemoveWindowSubclass(w, &NxdFrameScript::EditorWatch, 0);
}

NxdEditTargets& NxdFrameScript::Targets() { return m_pFrame->GetEditing().Targets(); }

// ---------------------------------------------------------------------------
// The focused editor and the shared search state

CSciTE* NxdFrameScript::FocusedEditor() {
  // More than a query: when the focused editor differs from the recorded one, it becomes the
  // active edit target. Null is returned when the focus is not on a script editor or its window
  // has no permanent CSciTE object, and the recorded target then stays as it was.
  HWND focus = ::GetFocus();
  if (ClassifyFocus(focus) != kFocusScriptEditor) return nullptr;
  auto* editor = dynamic_cast<CSciTE*>(CWnd::FromHandlePermanent(focus));
  if (!editor) return nullptr;
  if (Targets().m_editor != editor) {
    // Watching starts before the pointer is stored, so that the slot can be cleared when the
    // editor's window is destroyed.
    WatchEditor(editor);
    Targets().SetActiveEditor(editor);
  }
  return editor;
}

// The slots and the dialogs forget an editor when its window goes.
void NxdFrameScript::WatchEditor(CSciTE* editor) {
  HWND w = editor->m_hWnd;
  if (m_watched.count(w)) return;
  // The handle is recorded only when subclassing succeeded, so a failed attempt is repeated the
  // next time this editor is passed in.
  if (::SetWindowSubclass(w, &NxdFrameScript::EditorWatch, 0, (DWORD_PTR)this)) m_watched.insert(w);
}

LRESULT CALLBACK NxdFrameScript::EditorWatch(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
  if (msg == WM_DESTROY) {
    // Runs before the message is passed on, while the editor object still holds the handle that
    // EditorDestroyed compares.
    reinterpret_cast<NxdFrameScript*>(self)->EditorDestroyed(w);
    ::RemoveWindowSubclass(w, &NxdFrameScript::EditorWatch, 0);
  }
  return ::DefSubclassProc(w, msg, wp, lp);
}

void NxdFrameScript::EditorDestroyed(HWND w) {
  // Windows may reuse a handle, so a stale entry would keep a later editor with the same value
  // from being watched.
  m_watched.erase(w);
  NxdEditTargets& t = Targets();
  // Each holder is compared by window handle, so only references to the dying editor become null;
  // a dialog searching in another editor keeps its target.
  if (t.m_editor && t.m_editor->m_hWnd == w) t.SetActiveEditor(nullptr);
  if (m_pFindDlg && m_pFindDlg->m_pSci && m_pFindDlg->m_pSci->m_hWnd == w) m_pFindDlg->m_pSci = nullptr;
  if (m_pReplaceDlg && m_pReplaceDlg->m_pSci && m_pReplaceDlg->m_pSci->m_hWnd == w) m_pReplaceDlg->m_pSci = nullptr;
}

// Gives the editor the addresses of this object's find text and two histories, so that searches in
// different editors work on the same data. The editor must not be null.
void NxdFrameScript::ShareSearchState(CSciTE* editor) {
  SetSearchTextOf(editor, &m_lastFind);
  editor->SetFindList(&m_findHistory);
  editor->SetReplaceList(&m_replaceHistory);
}

CString NxdFrameScript::SearchSeed(CSciTE* editor) {
  CString word;
  const CString selected = editor->GetSelectedText();
  // The word at the caret is looked up only when nothing is selected; a selection takes
  // precedence.
  if (selected.IsEmpty()) editor->GetWord(word, editor->GetCurrentPosition());
  return NxdSearchSeed(selected, word);
}

// Find is tested first, so it wins when both dialogs are visible, and a hidden dialog keeps its
// old target. A null editor is allowed: it detaches the visible dialog, skips the sharing and
// still returns 1.
int NxdFrameScript::RetargetFindReplace(CSciTE* editor) {
  CDialog* dialog = nullptr;
  if (m_pFindDlg && m_pFindDlg->GetSafeHwnd() && m_pFindDlg->IsWindowVisible()) {
    m_pFindDlg->m_pSci = editor;
    dialog = m_pFindDlg;
  } else if (m_pReplaceDlg && m_pReplaceDlg->GetSafeHwnd() && m_pReplaceDlg->IsWindowVisible()) {
    m_pReplaceDlg->m_pSci = editor;
    dialog = m_pReplaceDlg;
  }
  if (!dialog) return 0;
  if (editor) {
    WatchEditor(editor);
    ShareSearchState(editor);
  }
  return 1;
}

void NxdFrameScript::SaveSearchHistories() {
  AddSearchHistory(L"FindList", m_findHistory, m_lastFind, 1);
  CString replace;
  // The text is read from the live combo box, so this must run before CloseFindReplaceDialogs
  // deletes the dialog. If the Replace dialog was not created, the text stays empty.
  if (m_pReplaceDlg && m_pReplaceDlg->m_cbReplace.m_hWnd) m_pReplaceDlg->m_cbReplace.GetWindowText(replace);
  AddSearchHistory(L"ReplaceList", m_replaceHistory, replace, 1);
}

void NxdFrameScript::CloseFindReplaceDialogs() {
  CloseDialog(m_pFindDlg);
  CloseDialog(m_pReplaceDlg);
}

// A new search dialog goes to the top right of the document area, where it
// covers the least of an editor's text.
static void PlaceSearchDialog(CWnd* dialog, CMDIFrameWnd* frame) {
  HWND client = frame ? frame->m_hWndMDIClient : nullptr;
  RECT area, box;
  if (!client || !::GetWindowRect(client, &area) || !::GetWindowRect(dialog->m_hWnd, &box)) return;
  const int width = box.right - box.left;
  // Keeps a 24-pixel margin at the right but does not go past the area's left edge. For an area
  // from 0 to 1000 and a dialog 300 wide, left is 676; for an area only 200 wide the sum is -124,
  // so left becomes 0.
  const int left = area.right - width - 24 > area.left ? area.right - width - 24 : area.left;
  ::SetWindowPos(dialog->m_hWnd, nullptr, left, area.top + 24, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL NxdFrameScript::CreateFindDialog() {
  // An existing dialog is reused as it is, hidden or visible. It is placed only on creation, so a
  // position the user has moved it to is kept.
  if (m_pFindDlg) return TRUE;
  // Must be in force before Create, which looks up the dialog template in the current resource
  // module.
  LibraryResources scope;
  m_pFindDlg = new CSciFindDlg(m_pFrame);
  if (m_pFindDlg->Create(IDD_SCI_FIND, m_pFrame)) {
    PlaceSearchDialog(m_pFindDlg, m_pFrame);
    return TRUE;
  }
  // After a failed Create the pointer returns to null, so the next command tries again instead of
  // using an object without a window.
  delete m_pFindDlg;
  m_pFindDlg = nullptr;
  return FALSE;
}

BOOL NxdFrameScript::CreateReplaceDialog() {
  if (m_pReplaceDlg) return TRUE;
  // The Replace template comes from the library too, so the switch again has to surround Create.
  LibraryResources scope;
  m_pReplaceDlg = new CSciReplaceDlg(m_pFrame);
  if (m_pReplaceDlg->Create(IDD_SCI_REPLACE, m_pFrame)) {
    PlaceSearchDialog(m_pReplaceDlg, m_pFrame);
    return TRUE;
  }
  delete m_pReplaceDlg;
  m_pReplaceDlg = nullptr;
  return FALSE;
}

// ---------------------------------------------------------------------------
// Search

void NxdFrameScript::OnEditFind() {
  CSciTE* editor = FocusedEditor();
  if (!editor) return;
  // Checked before anything is created, because the contents editor has its own find field and
  // needs no Find dialog.
  const BOOL inDialog = InContentsEditDialog(editor);
  if (!inDialog && !CreateFindDialog()) return;
  NxdTakeFindText(m_lastFind, SearchSeed(editor));
  if (inDialog) {
    // The contents editor's own find field.
    editor->SetEditFind(m_lastFind);
    return;
  }
  // Text and target are set before InitDialog, which runs the dialog's initialisation again on
  // each opening; the object outlives being hidden, so creation alone would not show the new text.
  m_pFindDlg->m_strFind = m_lastFind;
  m_pFindDlg->m_pSci = editor;
  WatchEditor(editor);
  ShareSearchState(editor);
  m_pFindDlg->InitDialog();
  m_pFindDlg->ShowWindow(SW_SHOW);
}

void NxdFrameScript::OnEditFindNext() {
  CSciTE* editor = FocusedEditor();
  if (!editor) return;
  // With nothing searched yet there is no text to repeat, so the command opens the search instead.
  if (m_lastFind.IsEmpty())
    OnEditFind();
  else
    editor->FindNext(m_lastFind, TRUE);
}

void NxdFrameScript::OnEditFindPrevious() {
  CSciTE* editor = FocusedEditor();
  if (!editor) return;
  // Falls back to the Find command in the same way; the dialog it opens is not told that the
  // search was to go backwards.
  if (m_lastFind.IsEmpty())
    OnEditFind();
  else
    editor->FindPrev(m_lastFind, TRUE);
}

void NxdFrameScript::OnEditFindWord() {
  CSciTE* editor = FocusedEditor();
  if (!editor) return;
  const CString text = SearchSeed(editor);
  // Without a selection or a word at the caret, the shared find text and the history remain
  // unchanged.
  if (text.IsEmpty()) return;
  AddSearchHistory(L"FindList", m_findHistory, text, 0);
  editor->FindNext(text, TRUE);
  // Makes Find Next and Find Previous continue with this word, in other editors too.
  m_lastFind = text;
}

void NxdFrameScript::OnEditReplace() {
  CSciTE* editor = FocusedEditor();
  if (!editor) return;
  // The contents editor takes the text in its own replace field. Unlike Find, this command does
  // not seed m_lastFind from the selection in either branch.
  if (InContentsEditDialog(editor)) {
    editor->SetEditReplace(m_lastFind);
    return;
  }
  if (!CreateReplaceDialog()) return;
  m_pReplaceDlg->m_pSci = editor;
  WatchEditor(editor);
  ShareSearchState(editor);
  // Initialisation follows the sharing of text and histories, so the dialog starts with the editor
  // already pointing at them.
  m_pReplaceDlg->InitDialog();
  m_pReplaceDlg->ShowWindow(SW_SHOW);
}

void NxdFrameScript::OnEditGotoLine() {
  if (CSciTE* editor = FocusedEditor()) editor->SetGotoLine(editor->GetCurrentLine());
}

// ---------------------------------------------------------------------------
// Bookmarks and braces

// The markers of the active window's view are kept in the project's session
// when the editor lies in that window.
void NxdFrameScript::SaveMarkersOf(CSciTE* editor) {
  ProjectRecord* project = m_pFrame->GetProjectBar().GetCurrentProject();
  CMDIChildWnd* child = m_pFrame->MDIGetActive();
  // The focused editor may lie outside the active document window, for example in a dialog.
  // Without the IsChild test, its bookmark command would save the markers of an unrelated view.
  if (!project || !child || !::IsChild(child->m_hWnd, editor->m_hWnd)) return;
  if (auto* view = DYNAMIC_DOWNCAST(CNxdFormView, child->GetActiveView())) view->SaveMarkers(project);
}

void NxdFrameScript::OnToggleBookmark() {
  CSciTE* editor = FocusedEditor();
  if (!editor) return;
  editor->ToggleBookmark();
  // Saved after the toggle, so the session receives the new set of markers.
  SaveMarkersOf(editor);
}

void NxdFrameScript::OnClearBookmarks() {
  CSciTE* editor = FocusedEditor();
  if (!editor) return;
  editor->ClearBookmark();
  // Saving after clearing also removes the markers from the session, not just from the editor.
  SaveMarkersOf(editor);
}

void NxdFrameScript::OnNextBookmark() {
  if (CSciTE* editor = FocusedEditor()) editor->FindNextBookmark();
}

void NxdFrameScript::OnPreviousBookmark() {
  if (CSciTE* editor = FocusedEditor()) editor->FindPrevBookmark();
}

void NxdFrameScript::OnMatchBrace() {
  // GetKeyState is negative while the key is down, so the argument is TRUE when Shift is held.
  if (CSciTE* editor = FocusedEditor()) editor->MatchBrace(::GetKeyState(VK_SHIFT) < 0);
}

// ---------------------------------------------------------------------------
// The views' script services

void NxdFrameScript::RunScriptService(int kind) {
  // The active child may offer no script service; the view is then null, ViewWindow passes the
  // null on and the command ends quietly.
  INxdDocView* view = NxdScriptServiceView(m_pFrame->GetEditing().GetActiveChild());
  CWnd* window = ViewWindow(view);
  if (!window) return;
  // Script, Global and form views (the latter only on their script page,
  // which NxdScriptServiceView checks).
  if (auto* formView = DYNAMIC_DOWNCAST(CNxdFormView, window)) {
    switch (kind) {
      case kServiceMembers: formView->ShowMemberList(); break;
      case kServiceParameters: formView->ShowParameterInfo(); break;
      case kServiceComment: formView->ToggleLineComment(); break;
      default: formView->InputFunctionDescription(); break;
    }
  }
}

void NxdFrameScript::OnListMembers() { RunScriptService(kServiceMembers); }
void NxdFrameScript::OnParameterInfo() { RunScriptService(kServiceParameters); }
void NxdFrameScript::OnBlockComment() { RunScriptService(kServiceComment); }
void NxdFrameScript::OnInputFunctionDescription() { RunScriptService(kServiceDescription); }

// ---------------------------------------------------------------------------
// The file's read-only state

void NxdFrameScript::OnRefreshFileStatus() {
  CMDIChildWnd* child = m_pFrame->MDIGetActive();
  INxdDocFrame* docFrame = m_pFrame->GetEditing().GetActiveChild();
  INxdDocView* view = docFrame ? docFrame->GetView() : nullptr;
  // Stays TRUE for an active child of another kind, so the status bar then shows "Read only".
  BOOL readOnly = TRUE;
  // The view is null without a document frame, so the cases that dereference it count on
  // NxdFileStatusActionOf choosing them only when there is one.
  switch (NxdFileStatusActionOf(child != nullptr, docFrame)) {
    case kFileStatusNothing:
      // Returns rather than breaks, leaving the status text untouched.
      return;
    case kFileStatusReloadForm:
      // The form view keeps its own read-only state.
      readOnly = view->IsReadOnly();
      break;
    case kFileStatusRelock: {
      CWnd* window = ViewWindow(view);
      if (auto* scriptView = DYNAMIC_DOWNCAST(CScriptView, window))
        scriptView->RefreshFileStatus();
      else if (auto* formView = DYNAMIC_DOWNCAST(CNxdFormView, window))
        formView->RelockFile();
      // Read after the refresh above, which may have changed the state.
      readOnly = view->IsReadOnly();
      break;
    }
    case kFileStatusOtherChild:
      break;
  }
  theApp.SetStatusText(kStatusReadOnly, readOnly ? L"Read only" : L"");
}

// ---------------------------------------------------------------------------
// Printing

int NxdFrameScript::GetPrintRequest(CSciTE*& editor, CString& title) {
  // The title is filled only on success, but the editor may already be set when the window check
  // fails, so callers must go by the return value.
  editor = nullptr;
  title.Empty();
  INxdDocFrame* docFrame = m_pFrame->GetEditing().GetActiveChild();
  INxdDocView* view = docFrame ? docFrame->GetView() : nullptr;
  if (!view) return 0;
  const int kind = view->GetDocKind(), page = view->GetPage();
  const NxdPrintPane pane = NxdPrintPaneOf(kind, page);
  if (pane == kPrintNothing) return 0;
  CWnd* window = ViewWindow(view);
  // The script pane is asked of the view interface, so any view kind can supply it; the XML pane
  // exists only on a form view, and for other views the editor stays null and the request fails.
  if (pane == kPrintScriptPane)
    editor = view->GetScriptEditor();
  else if (auto* formView = DYNAMIC_DOWNCAST(CNxdFormView, window))
    editor = &formView->GetXmlPane();
  if (!editor || !::IsWindow(editor->GetSafeHwnd())) return 0;

  CString caption, scriptName;
  // Only a Global document takes its project name from the frame's caption; for the others the
  // caption stays empty.
  if (kind == kDocGlobal) m_pFrame->GetWindowText(caption);
  if (kind == kDocScript) {
    auto* scriptView = DYNAMIC_DOWNCAST(CScriptView, window);
    ProjectScriptItem* item = scriptView ? scriptView->GetItem() : nullptr;
    // The project item's path is preferred; the view's own path serves when the view is no
    // CScriptView or has no item.
    scriptName = FileNameOf(item ? item->m_strPath : view->GetFilePath());
  }
  title = NxdPrintTitle(kind, page, view->GetFilePath(), NxdProjectNameOfCaption(caption), scriptName);
  return 1;
}

// The title goes to the page header of this print only; the user's header
// option stays as it is.
void NxdFrameScript::OnFilePrint() {
  CSciTE* editor = nullptr;
  CString title;
  if (GetPrintRequest(editor, title)) theApp.PrintScript(editor, title);
}

void NxdFrameScript::OnPageSetup() { theApp.OnPageSetup(); }

// ---------------------------------------------------------------------------
// The output bar and help

void NxdFrameScript::OnClearOutput() {
  CBarMessage* bar = m_pFrame->GetOutputBar();
  // The bar may be missing or not yet have a window, and there is then nothing to clear.
  if (bar && bar->GetSafeHwnd()) bar->ClearCurrentPane();
}

void NxdFrameScript::OnHelp() { theApp.ShowHelp(); }

// ---------------------------------------------------------------------------
// Enable rules

void NxdFrameScript::OnUpdateEditorRule(CCmdUI* ui) {
  // Called for its side effect: it brings the edit targets up to date with the focus before the
  // rule reads them. The returned editor is not needed.
  FocusedEditor();
  ui->Enable(NxdScriptCommandRules(Targets()).EditorRule(::GetFocus(), m_pFrame->IsClosing()));
}

void NxdFrameScript::OnUpdateReplace(CCmdUI* ui) {
  FocusedEditor();
  ui->Enable(NxdScriptCommandRules(Targets()).ReplaceRule(::GetFocus(), m_pFrame->IsClosing()));
}

void NxdFrameScript::OnUpdateScriptPageRule(CCmdUI* ui) {
  // Does not refresh the targets first, so the rule sees them as last recorded, together with the
  // current focus.
  ui->Enable(NxdScriptCommandRules(Targets()).ScriptPageRule(::GetFocus(), m_pFrame->IsClosing()));
}

void NxdFrameScript::OnUpdateReadOnlyRule(CCmdUI* ui) {
  // Depends on the debug run state instead of the focus, so the command can be judged while no
  // editor has the focus.
  ui->Enable(NxdScriptCommandRules(Targets()).ReadOnlyRule(m_pFrame->GetDebugRunState(), m_pFrame->IsClosing()));
}

void NxdFrameScript::OnUpdatePrint(CCmdUI* ui) {
  // Takes neither focus nor run state; whether the active window has something to print is settled
  // later by GetPrintRequest.
  ui->Enable(NxdScriptCommandRules(Targets()).PrintRule(m_pFrame->IsClosing()));
}

void NxdFrameScript::OnUpdatePageSetup(CCmdUI* ui) { theApp.OnUpdatePageSetup(ui); }
