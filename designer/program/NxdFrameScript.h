// The main frame's script editor commands: search, bookmarks, brace matching, the script services of the views, printing and the file's read-only state.
#pragma once
#include <mfclayer.h>

#include <set>

class CMainFrame;
class CSciTE;
class CSciFindDlg;
class CSciReplaceDlg;
class NxdEditTargets;

class NxdFrameScript : public CCmdTarget {
 public:
  explicit NxdFrameScript(CMainFrame* frame) : m_pFrame(frame) {}
  ~NxdFrameScript() override;

  // The frame's close: the current find text (and the replace dialog's
  // text) join their histories, which are written to the registry.
  void SaveSearchHistories();
  // Destroys the Find and Replace dialogs (the frame's close).
  void CloseFindReplaceDialogs();
  // A script editor took the focus: the visible Find dialog, else the
  // visible Replace dialog, searches in it; 1 when one was visible.
  int RetargetFindReplace(CSciTE* editor);

  // The text most recently searched, shared by every editor.
  const CString& GetLastFindText() const { return m_lastFind; }
  void SetLastFindText(const CString& text) { m_lastFind = text; }
  // The script editors' find and replace histories of this run.
  CStringArray& GetFindHistory() { return m_findHistory; }
  CStringArray& GetReplaceHistory() { return m_replaceHistory; }
  CSciFindDlg* GetFindDialog() const { return m_pFindDlg; }
  CSciReplaceDlg* GetReplaceDialog() const { return m_pReplaceDlg; }
  // What Print would print for the active window: the editor and the
  // title; 0 when the active window prints nothing.
  int GetPrintRequest(CSciTE*& editor, CString& title);

 protected:
  afx_msg void OnEditFind();
  afx_msg void OnEditFindNext();
  afx_msg void OnEditFindPrevious();
  afx_msg void OnEditFindWord();
  afx_msg void OnEditReplace();
  afx_msg void OnEditGotoLine();
  afx_msg void OnToggleBookmark();
  afx_msg void OnClearBookmarks();
  afx_msg void OnNextBookmark();
  afx_msg void OnPreviousBookmark();
  afx_msg void OnMatchBrace();
  afx_msg void OnListMembers();
  afx_msg void OnParameterInfo();
  afx_msg void OnBlockComment();
  afx_msg void OnInputFunctionDescription();
  afx_msg void OnRefreshFileStatus();
  afx_msg void OnFilePrint();
  afx_msg void OnClearOutput();
  afx_msg void OnHelp();
  afx_msg void OnPageSetup();
  afx_msg void OnUpdateEditorRule(CCmdUI* ui);
  afx_msg void OnUpdateReplace(CCmdUI* ui);
  afx_msg void OnUpdateScriptPageRule(CCmdUI* ui);
  afx_msg void OnUpdateReadOnlyRule(CCmdUI* ui);
  afx_msg void OnUpdatePrint(CCmdUI* ui);
  afx_msg void OnUpdatePageSetup(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

  CMainFrame* m_pFrame;

 private:
  NxdEditTargets& Targets();
  // The focused script editor, reported to the edit-target slots (the
  // editors do not report themselves); null when the focus is elsewhere.
  CSciTE* FocusedEditor();
  // Points the editor's search at the shared find text and histories.
  void ShareSearchState(CSciTE* editor);
  void WatchEditor(CSciTE* editor);
  static LRESULT CALLBACK EditorWatch(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
  void EditorDestroyed(HWND editor);
  // The selection, else the word at the caret, trimmed.
  static CString SearchSeed(CSciTE* editor);
  BOOL CreateFindDialog();
  BOOL CreateReplaceDialog();
  // A script service on the active child's view (kind: 0 List Members, 1
  // Parameter Info, 2 Block Comment, 3 Input Function Description).
  void RunScriptService(int kind);
  void SaveMarkersOf(CSciTE* editor);

  CString m_lastFind;
  CStringArray m_findHistory, m_replaceHistory;
  CSciFindDlg* m_pFindDlg = nullptr;
  CSciReplaceDlg* m_pReplaceDlg = nullptr;
  std::set<HWND> m_watched;
};
