// The script editor control: a window of the editing component's class
// "Scintilla320", driven by its messages. Text goes in and out as UTF-16 and
// lives in the component as UTF-8; positions are byte positions of that text.
#pragma once
#include <mfclayer.h>
#include <qz/QzBaseLib.h>
#include <string>
#include <vector>
#include "mossglen/export.h"

class CSciFindDlg;
class CSciReplaceDlg;

// Line markers of the editor and their bits.
enum _marker_ { MARKER_BOOKMARK = 0, MARKER_BREAKPOINT = 1, MARKER_DEBUGLINE = 2, MARKER_CALLSTACK = 3 };
enum _marker_mask {
  MASK_BOOKMARK = 1,
  MASK_BREAKPOINT = 2,
  MASK_DEBUGLINE = 4,
  MASK_CALLSTACK = 8
};

class MOSSGLEN_API CSciTE : public CWnd {
  DECLARE_DYNCREATE(CSciTE)
  friend class CSciFindDlg;
  friend class CSciReplaceDlg;

 public:
  CSciTE();
  ~CSciTE() override;

  // The editor's own operations, in their fixed table order.
  virtual void GetText(CString& text);

 protected:
  virtual char* GetText();

 public:
  virtual BOOL Create(LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  using CWnd::Create;
  virtual void SetText(LPCWSTR text);
  virtual void SetTop(long line);
  virtual int AppendText(int unused, LPCWSTR text);
  virtual long GetLength();
  virtual long GetLineCount();
  virtual CString GetLine(long line);
  virtual int GetCompositUse();
  virtual int GetFormatFromExtension(LPCWSTR ext);
  virtual int GetLinenumberChars();
  virtual int GetLinenumberWidth();
  virtual void SetDisplayLinenumbers(BOOL show);
  virtual void SetDisplaySelection(BOOL show);
  virtual void SetDisplayFolding(BOOL show);
  virtual BOOL GetLineVisible(long line);
  virtual int GetVisibleLineCount();
  virtual void SetSearchflags(int flags);
  virtual int GetSearchflags();
  virtual void Cut();
  virtual void Copy();
  virtual void Paste();
  virtual void Delete();
  virtual void Undo();
  virtual void Redo();
  virtual BOOL CanUndo();
  virtual BOOL CanRedo();
  virtual BOOL CanPaste();
  virtual BOOL CanCopy();
  virtual void SelectAll();
  virtual long GetCurrentLine();
  virtual long GetCurrentColumn();
  virtual long GetCurrentPosition();
  virtual int GetCurrentStyle();
  virtual int GetCurrentFoldinglevel();
  virtual void SetFontname(int style, LPCWSTR name);
  virtual void SetFontheight(int style, int points);
  virtual void SetForeground(int style, COLORREF color);
  virtual void SetBackground(int style, COLORREF color);
  virtual void SetBold(int style, BOOL on);
  virtual void SetItalic(int style, BOOL on);
  virtual void SetStrikeOut(int style, BOOL on);
  virtual void SetUnderline(int style, BOOL on);
  virtual int MatchBrace(bool select);
  virtual BOOL GetOverstrike();
  virtual void SetOverstrike(BOOL on);
  virtual void Init(int eolMode);
  virtual void UpdateUI();
  virtual void DoDefaultFolding(int margin, long position);
  virtual void Refresh();
  virtual void AddBookmark(long line);
  virtual void DeleteBookmark(long line);
  virtual int HasBookmark(long line, _marker_ kind);
  virtual void FindNextBookmark();
  virtual void FindPrevBookmark();
  virtual void ClearBookmark();
  virtual void ClearBreakpoint();
  virtual bool MarkAsDebugLine(long line, bool set);
  virtual bool ToggleLineMarker(long line, _marker_ kind, _marker_mask mask);
  virtual bool ToggleBookmark();
  virtual bool ToggleBreakpoint(long line);
  virtual bool ToggleCallStack(long line);
  virtual BOOL IsModified();
  virtual void GotoLine(long line);
  virtual void GotoPosition(long pos);
  virtual BOOL SearchForward(LPCWSTR text);
  virtual BOOL SearchBackward(LPCWSTR text, BOOL wrap);
  virtual void ReplaceSearchedText(LPCWSTR text);
  virtual void SetLexer(int lexer);
  virtual long GetSelectionStart();
  virtual long GetSelectionEnd();
  virtual CString GetSelectedText();
  virtual void SetSel(long anchor, long caret);
  virtual void SetTabSize(long width);
  virtual void SetIndentSize(long width);
  virtual void SetUseTab(BOOL on);
  virtual int ReplaceAll(LPCWSTR find, LPCWSTR replace, BOOL inSelection);

  // Registers the editing component's window classes for the library.
  static BOOL RegisterClasses();

  BOOL GetDisplayLinenumbers() const { return m_bLinenumbers; }
  BOOL GetDisplaySelection() const { return m_bSelection; }
  BOOL GetDisplayFolding() const { return m_bFolding; }
  void RefreshHScrollInfo();
  // SetText of a text already in UTF-8 (ends at its zero), as it stands.
  void SetUtf8Text(const char* text);
  // length bytes of UTF-8 (-1: up to its zero) as the whole text.
  void SetUtf8Text(const char* text, long length);
  // SetText of length units of text, zero characters in it and all.
  void SetWholeText(LPCWSTR text, int length);
  long GetLineLength(long line);
  void SetReadOnly(BOOL on);
  BOOL GetReadOnly();
  void StyleClearAll();
  void SetCodePage(int codePage);
  int GetCodePage() const { return m_nCodePage; }
  static UINT Activecodepage(UINT codePage);
  Qz_WString AnsiToUnicode(LPCWSTR text, int unused);
  // Keyword set 0: the address of a narrow, space-separated word list.
  void SetKeyWords(LONG_PTR keywords);
  void ClearUndoBuffer();
  void SetSavePoint();
  long GetTextLength();
  long GetTop();
  void EnsureCaretVisible();
  void SetAutoIndent(bool on);
  void GotoLineSeleted(long line);
  // The owner forwards the component's WM_NOTIFY here; 1 when handled.
  BOOL NotifyProc(UINT id, LPARAM notification, LRESULT* result);
  BOOL SetFindList(CStringArray* list);
  BOOL SetReplaceList(CStringArray* list);

  // Dialogs.
  void SetEditFind(CString& text);
  void SetEditReplace(CString& text);
  void SetGotoLine(long line);
  CSciFindDlg* GetFindDialog() const { return m_pFindDlg; }
  CSciReplaceDlg* GetReplaceDialog() const { return m_pReplaceDlg; }

  // Searching.
  long FindTextW(LPCWSTR text);
  long FindNext(const Qz_AString& utf8, LPCWSTR text, long start, BOOL select);
  long FindNext(LPCWSTR text, long start, BOOL select);
  long FindNext(LPCWSTR text, BOOL wrap);
  void FindPrev(LPCWSTR text, BOOL wrap);
  void ReplaceSelectedText(LPCWSTR find, LPCWSTR replace);
  // The range of the last match that a search selected (start -1: none).
  long GetLastMatchStart() const { return m_nMatchStart; }
  long GetLastMatchEnd() const { return m_nMatchEnd; }
  // Whether [start, end) is a match of text under the search flags; a
  // regular expression's parts are then those of this match.
  BOOL IsMatchAt(LPCWSTR text, long start, long end);
  void AddToFindList(LPCWSTR text) { AddToList(m_pFindList, text); }
  void AddToReplaceList(LPCWSTR text) { AddToList(m_pReplaceList, text); }

  // Words, completion, call tips.
  long GetWord(CString& word, long pos);
  long GetWord(CString& word, long pos, long direction);
  Qz_WStrList AutoCompleteWord(CString prefix, long pos, bool unused);
  void ShowMemberList(CString& items);
  void ShowToolTipParam(CString& text);

  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CSciFindDlg* m_pFindDlg;
  CSciReplaceDlg* m_pReplaceDlg;
  int m_nCodePage;
  CString* m_pSearchText;
  CStringArray* m_pFindList;
  CStringArray* m_pReplaceList;
  BOOL m_bLinenumbers;
  BOOL m_bSelection;
  BOOL m_bFolding;
  int m_nSearchflags;
  long m_nSelStart;
  long m_nSelEnd;
  long m_nCaret;

 private:
  static void AddToList(CStringArray* list, LPCWSTR text);
  long Search(const Qz_AString& utf8, long from, long to, int flags, long* end);
  void SelectMatch(long start, long end);
  long ReplaceTarget(const Qz_AString& utf8);
  CString TextRange(long start, long end);
  void ApplyLexerSettings();

  // What the owner set for the lexer, applied again to every new lexer.
  std::vector<std::pair<std::string, std::string>> m_properties;
  std::string m_keywords[9];
  long m_nMatchStart;
  long m_nMatchEnd;
};
