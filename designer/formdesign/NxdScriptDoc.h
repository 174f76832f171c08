// Script windows: a script file of a project (or a ".js" or ".xml" file
// opened by path) in one script pane. The file is held open exclusively
// while it is edited; saving writes the pane's text back in the item's code
// page (UTF-8 and UTF-16 with their byte-order marks) and stores the markers.
#pragma once
#include <mfclayer.h>
#include <qz/QzScriptLib.h>

#include <string>

#include "NxdDocTargets.h"
#include "NxdEditorView.h"

class ProjectScriptItem;
class CScriptView;

const UINT NXD_IDC_SCRIPT_EDITOR = 1099;

// The bytes of text as a script file of the code page is written: 65001
// starts with EF BB BF, 1200 with FF FE (UTF-16LE), 1201 with FE FF
// (UTF-16BE); others are that code page without a mark.
std::string NxdEncodeScriptText(const CString& text, UINT codePage);
// The same bytes in bytes; 0 when the code page cannot hold every character
// of text (the bytes would read back as another text).
int NxdEncodeScriptTextHeld(const CString& text, UINT codePage, std::string& bytes);
// The code page a file declares at its start: 65001, 1200 or 1201 by its
// byte-order mark, else the charset of an XML declaration's "encoding"
// (for example euc-kr: 949); 0 when it declares none or one not known.
UINT NxdDeclaredCodePage(const std::string& head);
// Writes bytes over the whole content of the open file and cuts it behind
// them. When the write fails the old content is put back; 1 when written.
int NxdRewriteOpenFile(Qz_File& file, const std::string& bytes);

class CScriptDoc : public CDocument {
  DECLARE_DYNCREATE(CScriptDoc)
 public:
  CScriptDoc();
  ~CScriptDoc() override;
  // The view answers for unsaved changes.
  BOOL IsModified() override { return FALSE; }
  void SetModifiedFlag(BOOL) override {}
};

class CScriptFrame : public CMDIChildWnd, public INxdDocFrame {
  DECLARE_DYNCREATE(CScriptFrame)
 public:
  CScriptFrame();
  ~CScriptFrame() override;

  CScriptView* GetScriptView() const;
  void SetScriptView(CScriptView* view) { m_pView = view; }

  // INxdDocFrame
  INxdDocView* GetView() override;
  HWND GetHwnd() const override { return m_hWnd; }
  int QueryClose() override;
  void Activate() override;
  void Destroy() override { DestroyWindow(); }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;

 protected:
  void PostNcDestroy() override;
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CScriptView* m_pView = nullptr;  // not owned
  BOOL m_bAddedToList = FALSE;
};

class CScriptView : public CNxdFormView, public INxdDocView {
  DECLARE_DYNCREATE(CScriptView)
 public:
  CScriptView();
  ~CScriptView() override;

  // Opens the project's script item (its file locked); FALSE when the file
  // is held elsewhere or cannot be read.
  BOOL OpenScript(ProjectScriptItem* item);
  // Opens a file by path (no item); FALSE likewise.
  BOOL LoadScript(LPCWSTR path);
  // Writes the pane into the file; FALSE while read-only or when the write failed.
  BOOL SaveScript();
  // 0 when the user cancels the save question.
  int QuerySave();
  void ClearUndoHistory();
  // Moves the caret into the body of the function of that whole name.
  BOOL GotoFunction(LPCWSTR name);
  void UpdateCaption();
  void SetupScriptEditor();
  // The caption: the item's file name (the path without an item), " *" while modified.
  CString BuildCaption();
  // Refresh File Status: relocks the file; the read-only state follows.
  int RefreshFileStatus();

  ProjectScriptItem* GetItem() const { return m_pItem; }
  CSciTE& GetPane() { return m_scriptPane; }

  // INxdDocView
  int GetDocKind() const override { return kDocScript; }
  HWND GetHwnd() const override { return m_hWnd; }
  int GetPage() const override { return 0; }
  void SetPage(int) override {}
  BOOL IsClosing() const override { return m_bClosing; }
  void SetClosing(BOOL closing) override { m_bClosing = closing; }
  BOOL IsReadOnly() const override { return GetReadOnlyState(); }
  void SetReadOnly(BOOL readOnly) override { SetReadOnlyState(readOnly); }
  BOOL IsModified() override { return m_scriptPane.m_hWnd && m_scriptPane.IsModified(); }
  BOOL Save() override { return SaveScript(); }
  CString GetFilePath() override { return m_strFilePath; }
  CString GetSecondPath() override { return CString(); }
  BOOL CanCopy() override { return m_scriptPane.m_hWnd && m_scriptPane.CanCopy(); }
  BOOL CanPaste() override { return m_scriptPane.m_hWnd && m_scriptPane.CanPaste(); }
  BOOL CanSelectAll() override { return m_scriptPane.m_hWnd != nullptr; }
  void RefreshTitle() override { UpdateCaption(); }
  INxdDatasetEditor* GetDatasetEditor() override { return nullptr; }
  INxdDataList* GetDataObjectList() override { return nullptr; }
  INxdDataList* GetServiceObjectList() override { return nullptr; }
  INxdDesignPage* GetDesignPage() override { return nullptr; }
  CSciTE* GetScriptEditor() override { return &m_scriptPane; }
  void MarkDebugLine(int line) override;
  void SetObjectListDisplay(BOOL, BOOL) override {}

  void OnInitialUpdate() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  // Completion: the Global script and the script file's own parsed text
  // (as last loaded or saved), includes in the item's code page.
  void GetCompletionScripts(std::vector<const Qz_Script*>& scripts) override;
  const Qz_Script* GetDocumentScript() override { return &ParsedScript(); }
  UINT GetIncludeCodePage() override;

 protected:
  void ShowReadOnlyStatus() override;
  void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnCommandBlockComment();
  afx_msg void OnCommandRefreshStatus();
  afx_msg void OnCommandFunctionDescription();
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  BOOL PreTranslateMessage(MSG* msg) override;
  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateScriptEditor();
  // A file's text in its detected encoding (a file without a mark whose
  // bytes are not all UTF-8 is read in ansiCodePage, 0: the system's; a
  // code page given, the one the file declares, is read in always) as
  // the window loads it, FALSE when it cannot be read whole. Bytes that are
  // ASCII without a zero read as the same characters in every encoding the
  // file can have (not UTF-16), so they are kept as they stand (ascii) and
  // go to the pane undecoded; any other file's text is decoded (text).
  // codePage: the encoding the bytes were read in when they decide it (a
  // mark, or bytes that are not all ASCII): 65001, 1200, 1201 or the ANSI
  // code page; 0 when every encoding the file may have reads them alike.
  struct LoadedText {
    bool isAscii = false;
    std::string ascii;
    CString text;
    UINT codePage = 0;
  };
  static BOOL ReadLoadedText(LPCWSTR path, LoadedText& loaded, bool marked, UINT ansiCodePage = 0);
  // A file that cannot be read: in the Message pane and in a box.
  static void ReportUnreadable(LPCWSTR path);
  void SetLoadedText(const LoadedText& loaded);
  // The file's text as loaded is parsed when completion first asks for it.
  void SetTextToParse(LoadedText& loaded);
  const Qz_Script& ParsedScript();
  // Notes whether the file starts with a byte-order mark; the code page
  // its head declares (0: none).
  UINT ReadFileHead(LPCWSTR path);
  CString DisplayName() const;
  // The code page a save writes; the bytes of text in it. FALSE (nothing to
  // write, the user told why) when a file opened by path declares a code
  // page that cannot hold the text. A file that declares none is written in
  // UTF-8 instead when its code page cannot hold the text, with a message.
  BOOL EncodeForSave(const CString& text, UINT& codePage, std::string& bytes);

  ProjectScriptItem* m_pItem = nullptr;  // not owned
  // A file opened by path: the code page it declares (0: none).
  UINT m_nFileCodePage = 0;
  // A file opened by path: the encoding its text is in, as read or last
  // saved (0: its bytes are ASCII and decide none), which a save keeps;
  // else the declared one, else UTF-8.
  UINT m_nTextCodePage = 0;
  // The file had a byte-order mark: a save writes one again, and only then.
  BOOL m_bFileMark = FALSE;
  BOOL m_bClosing = FALSE;
  Qz_Script m_parsedScript;
  CString m_textToParse;      // the text loaded and not parsed yet
  std::string m_asciiToParse;  // or its ASCII bytes
  BOOL m_bParsePending = FALSE;
};

// Registers the script template (resource resId: its document string).
CDocTemplate* NxdRegisterScriptTemplate(CWinApp* app, UINT resId);
// Opens the item (or, without one, the file at path) in a new script
// window; null when the file is held elsewhere or cannot be read (no
// window is left then).
CScriptFrame* NxdOpenScriptWindow(ProjectScriptItem* item, LPCWSTR path);
