// The dialogs of the CVS adaptor's operations: the file lists of Check Out /
// Update, Commit, Add To Source Control and the conflicts of a commit, the
// other users editing watched files, the question before a repository
// project is created, the read-only view of a fetched file, the Connect
// dialog and the progress window.
//
// Each is a resizable toolkit dialog of the plug-in's resources; each
// switches the toolkit theme to style 1 when it opens and to style 2 when it
// is destroyed. The logic they show lives in plain routines (CvsOutput.h,
// CvsRoot.h); the dialogs stay thin.
#pragma once
#include <tk/toolkit.h>
#include "CvsOutput.h"
#include "CvsResource.h"

#include <vector>

// The base of every dialog of the plug-in: the theme switch, and modal runs
// with the plug-in's resources current.
class CCvsDialog : public CXTResizeDialog {
 public:
  explicit CCvsDialog(UINT templateId);
  // DoModal with the plug-in's module as the resource module.
  INT_PTR RunModal();

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bThemed = FALSE;
  BOOL m_bPreviousButtonTheme = FALSE;
};

// The shared form of the file-list dialogs: one list with check boxes.
class CDlgFileList : public CCvsDialog {
 public:
  CDlgFileList(UINT templateId, LPCWSTR caption, LPCWSTR columnTitle, BOOL withDifferences);

  CStringArray m_paths;    // given: relative paths
  CStringArray m_checked;  // read back: the checked rows in row order
  CString m_comment;       // read back from the "Message" edit
  CString m_root;          // for "Differences.."
  CString m_workingFolder;

  // The row that "Differences.." compares; -1 when it is disabled.
  int DifferencesRow() const { return m_differencesRow; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSelectAll();
  afx_msg void OnDifferences();
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  CListCtrl m_list;

 private:
  void UpdateDifferences();
  CString m_caption;
  CString m_columnTitle;
  BOOL m_bWithDifferences;
  int m_differencesRow = -1;
};

// 2002: "Check Out" (mode 1) or "Update" (mode 0).
class CDlgCheckOut : public CDlgFileList {
 public:
  explicit CDlgCheckOut(int mode = 1);
};

// 2004: "Commit" (mode 1) or "Undo Check Out" (mode 0).
class CDlgCheckIn : public CDlgFileList {
 public:
  explicit CDlgCheckIn(int mode = 1);
};

// 2005: "Add To Source Control".
class CDlgAddSource : public CDlgFileList {
 public:
  CDlgAddSource();
};

// 3015: "Conflict List"; its "Check In" button does nothing.
class CDlgConflictList : public CDlgFileList {
 public:
  CDlgConflictList();
};

// 3018: "List Editors": the other users' edits of watched files.
class CDlgShowEditors : public CCvsDialog {
 public:
  CDlgShowEditors();
  std::vector<CvsEditor> m_editors;  // given: the rows

 protected:
  BOOL OnInitDialog() override;
  CListCtrl m_list;
};

// 3016: "No Proper Repository !!!": may the module be created?
class CDlgMsg : public CCvsDialog {
 public:
  CDlgMsg();
  CString m_module;      // given
  BOOL m_dontAsk = FALSE;  // read back: "Do not ask again." was ticked

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// 3013: "Edit View": a fetched file, read-only.
class CDlgEdit : public CCvsDialog {
 public:
  CDlgEdit();
  CString m_path;            // the text file to show
  CString m_repositoryPath;  // for the caption
  CString m_revision;

  // The file's text as the dialog shows it (its lines joined by line
  // breaks); empty when it cannot be opened.
  static CString ReadText(LPCWSTR path);

 protected:
  BOOL OnInitDialog() override;
};

// 3017: "Message": the modeless progress window.
class CDlgMessage : public CCvsDialog {
 public:
  CDlgMessage();
  BOOL CreateWith(CWnd* parent);
  void SetProgressText(LPCWSTR text);
  CString m_text;

 protected:
  void OnCancel() override {}
  void OnOK() override {}
};

// 3002: "Connect": builds the repository address from its parts and logs in.
class CDlgConnect : public CCvsDialog {
 public:
  CDlgConnect();
  CString m_root;         // in: the address to show; out: the address that logged in
  CString m_registryKey;  // the adaptor's settings root

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnProtocolChanged();
  afx_msg void OnKnownRootChanged();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowParts(LPCWSTR root);
  CString SelectedProtocol() const;
  void EnableFor(const CString& protocol);
  void LoadKnownRoots();
  void StoreRoots(const CString& root);
  CComboBox m_protocols;
  CListBox m_known;
};

// Fetches the revision of the file into "History_<revision>_<name>" of the
// temporary-files folder, shows it in the Edit View (caption with
// repositoryPath and the revision) and deletes it again.
void CvsViewRevision(LPCWSTR cvsExe, LPCWSTR root, LPCWSTR workingFolder, LPCWSTR revision, LPCWSTR relativePath,
                     LPCWSTR repositoryPath);

// Shows the editors output (ShowEditors of the operations): own edits go to
// result; other users' rows are shown in List Editors; with neither, the
// output is shown in a message box. 1 when the output could be read.
int CvsShowEditorsDialog(const CString& output, CStringArray* result);
