// The main frame's file commands over the project's forms and scripts:
// Save As (32070) and Rename (32017) write a form or a script under a new
// name and put the new file into the project tree; Find in Files (32020)
// lists the matching lines of a folder's files in one of the output bar's
// two Find panes, and a double click on such a line opens the file there.
#pragma once
#include <mfclayer.h>

#include "NxdFindInFiles.h"
#include "NxdOutputLine.h"

class CMainFrame;
class CNxdTreeView;
class ProjectFormItem;
class ProjectGroupItem;
class ProjectScriptItem;
class Qz_XmlDOM;

// The choices of a form's Save As dialog (its filter index).
enum NxdFormSaveChoice { kSaveEmbedded = 1, kSaveSeparateScript = 2, kSaveCompiled = 3 };

// Whether a file name (without folder and extension) breaks the file-name
// rule of forms and scripts.
BOOL NxdBreaksFileNameRule(LPCWSTR path);
// The path with the extension (".xml", ".js") appended when it does not
// contain it (without regard to case).
CString NxdWithExtension(LPCWSTR path, LPCWSTR extension);
// Whether a Save As of a form to path with the choice writes nothing: the
// form's own path (any case) with the script kept where it is.
BOOL NxdIsSaveAsNoChange(LPCWSTR formPath, BOOL scriptEmbedded, LPCWSTR path, int choice);
// The Window element for the chosen storage: with the script embedded its
// attributes go and the script is the text of its Script child; with a
// separate script the Script child goes and "tml" names the script file
// (name and extension). FALSE without a Window element.
BOOL NxdSetFormScriptStorage(Qz_XmlDOM& doc, int choice, LPCWSTR script, LPCWSTR scriptPath);

class NxdFrameFiles : public CCmdTarget, public INxdOutputJump {
 public:
  explicit NxdFrameFiles(CMainFrame* frame) : m_pFrame(frame) {}

  // A form item of the Applications tree written under a new name: the new
  // tree item; the old item when a compiled copy was written or the file
  // was rewritten in place; null when cancelled, refused or failed (then
  // the old files are as they were). window: the form's open window (null:
  // none); title: the dialog title (null or empty: "Save As File").
  HTREEITEM SaveFormFileAs(HWND window, HTREEITEM item, LPCWSTR title, BOOL windowRequired);
  HTREEITEM SaveScriptFileAs(HWND window, HTREEITEM item, LPCWSTR title, BOOL windowRequired);
  // Rename of a tree item (a form or a script): the new item is selected,
  // the old files and the old item go. 1 when renamed.
  int RenameItem(HTREEITEM item);

  // The search of Find in Files into pane (0 Find in Files 1, 1 Find in
  // Files 2): the pane cleared, the hits printed; the count of matching lines.
  int FindInFiles(const NxdFindRequest& request, LPCWSTR folder, LPCWSTR fileTypes, BOOL subfolders, int pane);

  // A form or script of the open project opens in its window (the recent-file
  // list); 0 when the file is none of them.
  int OpenProjectFile(LPCWSTR path);

  // INxdOutputJump: a search hit opens its file at its line.
  int JumpToFindHit(const NxdFindHit& hit) override;
  int JumpToMigration(const NxdMigrationHit& hit) override;

 protected:
  afx_msg void OnSaveAs();
  afx_msg void OnRename();
  afx_msg void OnFindInFiles();
  afx_msg void OnUpdateFindInFiles(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  CNxdTreeView* Tree();
  // The tree item of the active form or script window (null: none); window
  // gets the window; FALSE when another kind of window is active.
  BOOL ActiveDocumentItem(HTREEITEM& item, HWND& window);
  // The form group whose form folder (kind 0) or script group whose folder
  // (kind 1) holds the file; null when none.
  HTREEITEM FindGroupOfFile(LPCWSTR path, int kind);
  // A child of the group named like the file, other than except; refused
  // (message, FALSE) while it is open in a window.
  BOOL RemoveClashingChild(HTREEITEM groupItem, LPCWSTR path, HTREEITEM except);
  BOOL IsOpenElsewhere(LPCWSTR path, HWND except);
  // IsOpenElsewhere, and when it is, a box asking to close it first.
  BOOL RefuseOpenElsewhere(LPCWSTR path, HWND except);
  BOOL FormText(HWND window, ProjectFormItem* record, Qz_XmlDOM& doc, CString& script);
  void Warn(LPCWSTR text);
  // Opens the file (page: the form page to show, -1 none) at the line (0:
  // none); a file outside the project opens in a script window unless
  // projectOnly is set.
  int OpenAtLine(LPCWSTR path, int page, int line, BOOL projectOnly = FALSE);
  // The form item whose separate script is the file, null when none.
  HTREEITEM FindFormOfScript(LPCWSTR path);

  CMainFrame* m_pFrame;
};
