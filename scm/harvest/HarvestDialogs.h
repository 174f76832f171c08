// The dialogs of the Harvest adaptor: the login and the project context,
// the file lists of get, check-out, check-in, undo and add, the choice of a
// repository folder and of a new folder's name, the choice of a local
// folder, and the modeless progress window. They reach the adaptor through
// g_pHarvestAdaptor; the caller makes the plug-in's resources current.
#pragma once
#include <mfclayer.h>
#include "HarvestResource.h"

#include <vector>

// The base of the plug-in's dialogs: modal runs with the plug-in's resources.
class CHarvestDialog : public CDialog {
 public:
  explicit CHarvestDialog(UINT templateId) : CDialog(templateId, nullptr) {}
  INT_PTR RunModal();
};

// Asks the system's folder browser ("Set Working Directory") for a folder,
// starting in folder when that is not empty. TRUE with folder set when one
// was chosen.
BOOL HarvestBrowseFolder(CWnd* owner, CString* folder);

// A folder tree's path of the item: the texts from its root down, joined
// by backslashes.
CString HarvestTreePath(CTreeCtrl& tree, HTREEITEM item);
// The item under the cursor (on its icon or label), or none; cursor gets
// the cursor's screen position.
HTREEITEM HarvestTreeItemAtCursor(CTreeCtrl& tree, CPoint* cursor);

// Selects the entry whose text equals text (case counts); -1 when none.
int HarvestSelectExact(CComboBox& combo, LPCWSTR text);

// 102 "Harvest Log In": tests the login with haccess.
class CDlgLogin : public CHarvestDialog {
 public:
  CDlgLogin();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnLogin();
  DECLARE_MESSAGE_MAP()
};

struct HarvestState {
  CString StateId;  // empty marks the end of the loaded states
  CString Name;
  CString ViewId;
  CString ViewName;
  int IsWorkingView = 0;
};

struct HarvestEnvironment {
  CString EnvironmentId;
  CString Name;
  CString BaselineViewId;
  std::vector<HarvestState> States;  // empty until the environment is chosen
  BOOL StatesLoaded = FALSE;
};

// 103 "Harvest Workbench Log In": environment, state, package, view,
// processes and the client folder, from the broker's tables.
class CDlgProjectInfo : public CHarvestDialog {
 public:
  CDlgProjectInfo();

  std::vector<HarvestEnvironment> Environments;
  CString ViewIdList;  // built by OK

  void LoadEnvironments();
  void LoadStates(CString environmentName, int environment);
  void LoadPackages(CString viewId, int environment, int state);
  void LoadProcesses(int checkIn, int environment, int state);
  void OnProjectSelected();
  void OnStateSelected();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnConfirm();
  afx_msg void OnChooseFolder();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL Selected(CComboBox& combo, int* data);
  CComboBox m_project, m_state, m_package, m_view, m_checkOut, m_checkIn;
};

// The check-box list shared by the three file-list dialogs.
class CDlgFileList : public CHarvestDialog {
 public:
  CDlgFileList(UINT templateId);
  CStringArray Files;  // in: the paths; out: the checked ones in list order

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSelectAll();
  DECLARE_MESSAGE_MAP()
  // Caption and column title, and whether a path is listed.
  virtual CString Caption() const = 0;
  virtual CString ColumnTitle() const = 0;
  virtual BOOL Lists(const CString& path) { return TRUE; }
  void AddPath(const CString& path);
  CListCtrl m_list;
};

// 106 "Check out" / "Get Last Version".
class CDlgCheckOut : public CDlgFileList {
 public:
  CDlgCheckOut() : CDlgFileList(IDD_HV_CHECKOUT) {}
  int CheckOutMode = 1;  // 1 check out, 0 get the last version

 protected:
  CString Caption() const override { return CheckOutMode ? L"Check out" : L"Get Last Version"; }
  CString ColumnTitle() const override { return CheckOutMode ? L"Checkout list" : L"Get Last Version list"; }
};

// 107 "Check In" / "Undo Checkout": only files reserved by their signature.
class CDlgCheckIn : public CDlgFileList {
 public:
  CDlgCheckIn() : CDlgFileList(IDD_HV_CHECKIN) {}
  int CheckInMode = 1;  // 1 check in, 0 undo the check-out
  CString Description;
  BOOL KeepOption = FALSE;
  int DiffIndex = -1;

  // Compares the file of DiffIndex with its latest version (vdiff2).
  void CompareSelected();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnDiff();
  DECLARE_MESSAGE_MAP()
  CString Caption() const override { return CheckInMode ? L"Check In" : L"Undo Checkout"; }
  CString ColumnTitle() const override { return L"Checkout list"; }
  BOOL Lists(const CString& path) override;
};

// 108 "Add To Source Control": only files not under source control.
class CDlgAddToSrc : public CDlgFileList {
 public:
  CDlgAddToSrc() : CDlgFileList(IDD_HV_ADDTOSRC) {}
  CString Description;
  int CheckOutAfterAdd = 0;

 protected:
  void OnOK() override;
  CString Caption() const override { return L"Add To Source Control"; }
  CString ColumnTitle() const override { return L"Add To Src list"; }
  BOOL Lists(const CString& path) override;
};

// 111 "Add To Source Control": the repository folder of a local folder.
class CDlgAddToOption : public CHarvestDialog {
 public:
  CDlgAddToOption();
  CString LocalPath;
  CString ViewPath;
  int FolderItemId = -1;
  HTREEITEM SelectedItem = nullptr;

  void FillRepositories();
  void ListSubfolders(int folderId, HTREEITEM folder);
  int FindChildItem(CString name, HTREEITEM parent);
  CString GetTreePath(HTREEITEM item);
  int FindFolderId(CString name, int parentId);
  // New Item under SelectedItem with the name (the dialog asks for it when null).
  void NewFolder(LPCWSTR name = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSelChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnRightClick(NMHDR* header, LRESULT* result);
  afx_msg void OnNewItem();
  DECLARE_MESSAGE_MAP()
  CTreeCtrl m_tree;
  CImageList m_images;
};

// 112 "New Item".
class CDlgNewItem : public CHarvestDialog {
 public:
  CDlgNewItem() : CHarvestDialog(IDD_HV_NEWITEM) {}
  CString ItemName;

 protected:
  void OnOK() override;
};

// 109: a local folder ("Set Working Directory"), or, with ShowRecursive,
// the target of a fetch ("Get Last Version") with its "Recursive" box.
class CDlgGetLastOption : public CHarvestDialog {
 public:
  CDlgGetLastOption() : CHarvestDialog(IDD_HV_GETLAST) {}
  int ShowRecursive = 0;
  CString Folder;
  int Recursive = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()
};

// 110: the modeless progress window, "<operation> process in progress.
// Please wait.....", whose Stop request (its hidden default button, or
// Enter) sets the owner's cancel flag.
class CDlgMessage : public CHarvestDialog {
 public:
  // Creates it without parent, centred, shown and focused; slot is the
  // owner's pointer to it, cleared should the window be destroyed by
  // other means than Close.
  static CDlgMessage* Open(LPCWSTR operation, int* cancelled, CDlgMessage** slot = nullptr);
  void SetOperation(LPCWSTR operation);
  void ShowOperation();
  // Hides, destroys and deletes it.
  void Close();
  // Dispatches what waits for the window (a Stop request between tool runs).
  void Pump();
  CString OperationName;

 protected:
  CDlgMessage();
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override {}
  void PostNcDestroy() override;

 private:
  int* m_cancelled = nullptr;
  CDlgMessage** m_slot = nullptr;
  BOOL m_closing = FALSE;
};
