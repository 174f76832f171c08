// The deployment tool's main window: the project tree on the left, the
// connected server's folder and its entries on the right, the arrow that
// uploads the chosen project item into the current remote folder.
#pragma once
#include <mfclayer.h>
#include <mfclayer/inet.h>
#include <tk/commandbars.h>
#include <tk/resize.h>

#include <memory>
#include <vector>

#include "NxdDeployFiles.h"
#include "NxdMultiTree.h"
#include "VqComboTree.h"
#include "VqShellList.h"
#include "VqToolkitControls.h"
#include "NxdStartXmlEditor.h"
#include "VqFtpBrowser.h"
#include "VqProjectContents.h"
#include "VqUploadHistory.h"
#include "VqUploadRun.h"

enum {
  kIdMakeDirectory = 1000, kIdDelete = 1002, kIdRename = 1004, kIdConnect = 1009, kIdDisconnect = 1010,
  kIdRemoteList = 1012, kIdClose = 1014, kIdRefresh = 1016, kIdUpload = 1018, kIdCompileXml = 1021,
  kIdProjectInfo = 1022, kIdRemoteInfo = 1023, kIdCompress = 1024, kIdFolderCombo = 1032, kIdCreateDirectory = 1033,
  kIdProjectTree = 1034, kIdSetUploadUrl = 1036, kIdOpenProject = 1037, kIdStatus = 1038, kIdPrescribed = 1045, kIdShowHistory = 1046,
};
// The remote list's context menu and its commands.
enum {
  kIdRemoteMenu = 116,
  kIdArrangeByName = 32782, kIdArrangeBySize = 32783, kIdArrangeByType = 32784, kIdArrangeByDate = 32785,
  kIdViewSmallIcons = 59408, kIdViewLargeIcons = 59409, kIdViewList = 59410, kIdViewDetails = 59411,
};

// Where the tool takes its project and its files from.
struct VqDeploySettings {
  CString projectName;   // "ProjectName"; empty: the Start XML's Title
  CString startXmlPath;  // "StartXml_Path"
  CString deployPath;    // "Deploy_Path": the server profile file
  CString programFolder; // ends in "\"
  // The designer's hand-off under HKCU\Software\AppDataLow\Software\Orvantek\Nxd320U\Settings\Deploy.
  void ReadRegistry();
  CString ProfileFile() const;
};

class CDlgFtpUpload : public CXTResizeDialog {
 public:
  explicit CDlgFtpUpload(const VqDeploySettings& settings, CWnd* parent = nullptr);
  ~CDlgFtpUpload() override;

  // For the window's tests: what it shows and holds.
  const VqProjectContents& Contents() const { return m_contents; }
  VqFtpBrowser& Browser() { return m_browser; }
  UploadHistoryStore& History() { return m_history; }
  HTREEITEM TreeItemOf(int index) const;
  // Connects to a profile of the profile file by its name (what OK of the
  // server dialog does).
  BOOL ConnectProfile(const NxdDeployProfile& profile);
  CXTPStatusBar& StatusBar() { return m_status; }
  ComboTree& FolderCombo() { return m_folders; }
  const CShellList& FileTypeIcons() const { return m_shellList; }
  // The project tree's images: the own 33 by kind, the file-type icons after them.
  HIMAGELIST TreeImages() const { return m_treeImages; }
  CXTButton* ToolkitButton(UINT id) const { return m_skinned.Button(id); }
  enum { kOwnTreeImages = 33 };
  // The context menu of the remote list, as a right click shows it; its
  // command is sent to the window. FALSE while not connected (no menu).
  BOOL ShowRemoteMenu(CPoint screen);

 protected:
  BOOL OnInitDialog() override;
  void OnDestroy();
  void OnConnect();
  void OnDisconnect();
  void OnRefresh();
  void OnMakeDirectory();
  void OnRename();
  void OnDelete();
  void OnUpload();
  void OnCloseButton();
  void OnOpenProject();
  void OnShowUploadHistory();
  // Says that the history file did not read whole and where it was kept.
  void TellUnreadHistory();
  void OnFolderChosen();
  void OnFolderCancelled();
  void OnRemoteDblClk(NMHDR* nm, LRESULT* result);
  void OnRemoteBeginLabelEdit(NMHDR* nm, LRESULT* result);
  void OnRemoteEndLabelEdit(NMHDR* nm, LRESULT* result);
  void OnProjectSelChanged(NMHDR* nm, LRESULT* result);
  void OnProjectTreeDblClk(NMHDR* nm, LRESULT* result);
  void OnRemoteColumnClick(NMHDR* nm, LRESULT* result);
  void OnRemoteItemChanged(NMHDR* nm, LRESULT* result);
  void OnRemoteRClick(NMHDR* nm, LRESULT* result);
  void OnViewStyle(UINT id);
  void OnArrangeBy(UINT id);
  void OnUpdateKeyIndicator(CCmdUI* cmd);
  void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  void BuildProjectTree();
  void CreateTreeImages();
  int TreeImageOf(const VqProjectItem& item);
  // edited: the editor ran (its OK), corrected then holds its corrections.
  BOOL RunStartXmlUrlEditor(std::vector<VqUploadEntry>& entries, CString& copyPath, NxdCorrectedUrls& corrected,
                            BOOL& edited);
  // Lists a folder of the folder combo; its sub-folders become its children
  // there when it has none yet (always after clearing them). A failure is
  // told with the server's reply, and so are the lines of the listing that
  // could not be read (their entries are left out).
  BOOL ListFolder(HTREEITEM folder, BOOL clearChildren);
  // The folder combo's items from "/" down to the listed folder; FALSE
  // when one of them could not be listed (and said so).
  BOOL FillFolderChain();
  HTREEITEM AddFolderItem(HTREEITEM parent, const CString& name);
  void ShowRecords();
  // Sorts the rows by column (-1: the last one sorted by) in the direction kept.
  void SortRemoteList(int column);
  static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM self);
  void EnableFtpCommands(BOOL on);
  void SetStatus(const CString& text);
  BOOL CreateStatusBar();
  // The project items the upload takes: the selected ones, collected.
  std::vector<int> CollectSelection() const;
  int RemoteIconOf(const CString& name, BOOL folder);
  int SelectedRemoteRow() const;
  CString RowName(int row) const;
  BOOL RowIsFolder(int row) const;

  VqDeploySettings m_settings;
  VqProjectContents m_contents;
  std::vector<HTREEITEM> m_treeItems;
  VqFtpSession m_session;  // names in the encoding agreed with each server
  VqFtpBrowser m_browser;
  NxdDeployProfile m_profile;
  std::vector<Qz_FtpListRecord> m_records;
  VqFilePreparer m_preparer;
  UploadHistoryStore m_history;
  CMultiTree m_tree;
  VqToolkitControls m_skinned;
  CShellList m_shellList;
  HIMAGELIST m_treeImages = nullptr;
  CXTPStatusBar m_status;
  int m_folderIcon = -1;
  CListCtrl m_remote;
  ComboTree m_folders;
  HTREEITEM m_currentFolder = nullptr;
  BOOL m_newFolderRow = FALSE;
  BOOL m_listing = FALSE;  // the remote list's rows are being made
  CString m_oldName;
  NxdUploadProject m_prescribed;
  BOOL m_hasPrescribed = FALSE;
  int m_sortColumn = 0;
  BOOL m_sortAscending = TRUE;
};
