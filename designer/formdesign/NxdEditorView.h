// The common base of the designer views that edit script text in an editor
// pane: the exclusive lock on the edited file and the read-only state,
// bookmarks and breakpoints kept in the project's session, Block Comment or
// Uncomment, and the font and colour styling of XML and script panes.
// The text operations are plain functions on a pane, so that tests drive
// them on a pane of their own.
#pragma once
#include <mfclayer.h>
#include <mossglen/SciTE.h>
#include <qz/QzFile.h>

#include <string>

#include "NxdCompletion.h"
#include "NxdListIntelligent.h"

class ProjectRecord;
class NxdScriptLineList;
struct NxdOptions;

// Comma-separated 1-based numbers, in ascending order, of the pane's lines
// that carry the marker; the count of them (0 when the pane has no window).
int NxdGetMarkerLines(CSciTE& pane, CString& lines, _marker_ marker);
// Replaces the entries of the list keyed (without regard to case) by key
// with one (key, lines of the marker); none is added when no line has it.
void NxdStoreMarkers(CSciTE& pane, NxdScriptLineList& list, LPCWSTR key, _marker_ marker);
// Puts the marker on the lines of the first entry keyed by key; the count set.
int NxdRestoreMarkers(CSciTE& pane, const NxdScriptLineList& list, LPCWSTR key, _marker_ marker);
// Block Comment or Uncomment with "// " on the selected lines; 1.
int NxdToggleLineComment(CSciTE& pane);
// The signature of a declaration line ("function " in the first column):
// the text behind "function " up to the first ")"; empty without one.
// FALSE when the line is no declaration line.
BOOL NxdDeclarationSignature(const CString& line, CString& signature);

// The keyword list (keyword set 0) of the script panes: the language's
// words, then, each after one blank, the names of the script library's
// built-in functions in the library's order.
const char* NxdScriptPaneKeywords();

// ApplyEditorStyles of every editor view among the windows below parent
// (the open form, script and Global windows of a main frame); answers how
// many views were styled.
int NxdApplyEditorStylesBelow(HWND parent);

// One style of a pane from a font and two colours (bold when the weight has
// all bits of 700).
void ApplyStyleFont(CSciTE& pane, int style, const LOGFONTW& font, COLORREF fore, COLORREF back);
// The panes' styles from the editor style rows of the options (base rows
// "Xml" and "Script").
void ApplyXmlEditorStyle(CSciTE& pane);
void ApplyScriptEditorStyle(CSciTE& pane);
// The options the styles are read from (the application's; null: the
// editor's built-in look).
void NxdSetEditorOptions(const NxdOptions* options);

class CNxdFormView : public CView, public INxdCompletionContext {
  DECLARE_DYNAMIC(CNxdFormView)
 public:
  CNxdFormView();
  ~CNxdFormView() override;

  // Styles the panes that have a window again from the editor options (a
  // pane with the XML lexer the XML way, the others the script way).
  void ApplyEditorStyles();
  // Stores the flag and passes it to the panes that have a window.
  virtual void SetReadOnlyState(BOOL readOnly);
  BOOL GetReadOnlyState() const { return m_nReadOnly != 0; }
  // Opens the file path exclusively as the view's lock: 0 when held, -1
  // when the file is open elsewhere (the view is then read-only).
  virtual int RelockFile();
  // Opens path exclusively as the lock; 1 when held.
  int LockFile(LPCWSTR path);
  void UnlockFile() { m_lockFile.Close(); }

  virtual void SaveMarkers(ProjectRecord* project);
  virtual void RestoreMarkers(ProjectRecord* project);
  virtual void ClearBreakpoints();
  virtual int ToggleLineComment();
  // The description tip of the declaration line at the caret; 1 when shown.
  virtual int ShowFunctionDescriptionTip();
  // List Members and Parameter Info at the caret of the script pane:
  // ShowMemberList answers 1 when the list is shown, ShowParameterInfo 1.
  virtual int ShowMemberList();
  virtual int ShowParameterInfo();
  // Shows the candidates of the last request at the caret (none: nothing).
  int ShowCandidates(long caret, const std::wstring& word);
  // Fills and shows the list at rect (script-pane coordinates); 1.
  int ShowCompletionList(CRect rect, const std::wstring& context, long anchor);
  // Selects the first row that begins with the typed filter; 1 when one
  // did (or the filter is empty).
  int SelectTypedEntry();
  void HideCompletionList();
  BOOL IsCompletionListVisible() const;
  CListIntelligent& GetCompletionList() { return m_completionList; }
  NxdCompletion& GetCompletion() { return m_completion; }
  const std::wstring& GetTypedFilter() const { return m_typedFilter; }
  // The keys of the open completion list (the views' pre-translation runs
  // this first); TRUE when the message was consumed.
  BOOL PreTranslateMessage(MSG* msg) override;
  // The typed triggers: "." opens List Members once it is in the text, "("
  // Parameter Info before it is; ")" and the arrows past a parenthesis
  // close the call tip. TRUE when the message was consumed.
  BOOL PreTranslateCompletionTriggers(MSG* msg);

  // INxdCompletionContext: the view's own answers (the derived views add
  // the form's objects, container and scripts).
  int GetCompletionViewKind() override { return m_nViewKind ? m_nViewKind : 7; }
  CSciTE* GetCompletionXmlPane() override { return &m_xmlPane; }
  CString GetCompletionFilePath() override { return m_strFilePath; }
  Qz_PlatformGlobal* GetCompletionGlobal() override;
  void PrintCompletionMessage(const wchar_t* text) override;
  // Input Function Description on the declaration line at the caret; 1 when
  // the user confirmed (the description is then stored).
  virtual int InputFunctionDescription();

  CSciTE& GetXmlPane() { return m_xmlPane; }
  CSciTE& GetScriptPane() { return m_scriptPane; }

 protected:
  void OnDraw(CDC*) override {}
  // The status text of pane 3 ("Read only" or empty); none by default.
  virtual void ShowReadOnlyStatus() {}
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CSciTE m_xmlPane;
  CSciTE m_scriptPane;
  int m_nViewKind = 0;
  CString m_strFilePath;
  CString m_strScriptFilePath;
  int m_nDebugLine = -1;
  int m_nReadOnly = 0;
  Qz_File m_lockFile;
  // Completion: the list (made on first use), its images, the candidates
  // of the last request, the characters typed while the list is open, and
  // whether a tip opened by the view is showing.
  CListIntelligent m_completionList;
  CImageList m_completionImages;
  NxdCompletion m_completion{this};
  std::wstring m_typedFilter;
  int m_nTipShown = 0;
};
