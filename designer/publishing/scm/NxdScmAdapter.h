// The designer's source-control client: it loads the adaptor plug-in that
// the options name, runs the source-control commands on the files that a
// project-tree item stands for, and afterwards sets the items' checked-out
// images and flags, brings their recorded file times up to date and has the
// main frame re-read what changed.
#pragma once
#include <ScmHost.h>
#include <mfclayer.h>

#include <vector>

class CNxdTreeView;
class ProjectRecord;

// The kinds of project-tree item the client handles, and the images of
// their files checked out (an item may carry either number as its kind).
enum NxdScmItemKind {
  kScmKindGroup = 0,
  kScmKindForm = 1,
  kScmKindForm2 = 2,
  kScmKindScript = 7,
  kScmKindImages = 11,
  kScmKindDomain = 31,
  kScmKindProject = 51,
  kScmKindFile = 55,
  kScmKindFormOut = 57,
  kScmKindForm2Out = 58,
  kScmKindScriptOut = 59,
  kScmKindImagesOut = 60,
  kScmKindDomainOut = 61,
  kScmKindProjectOut = 62,
};

// How the main frame re-reads an item after an operation.
enum NxdScmReload { kScmReloadCheckedOut = 0, kScmReloadCheckedIn = 1, kScmReloadAlways = 2 };

// What the client needs of the designer.
class INxdScmClientHost {
 public:
  virtual ~INxdScmClientHost() = default;
  // One line of the Message pane, as plain text.
  virtual void PrintScmMessage(LPCWSTR text) = 0;
  // The open project, or null.
  virtual ProjectRecord* GetScmProject() = 0;
  // Re-reads the files of the item (NxdScmReload).
  virtual void ReloadTreeItem(CNxdTreeView* tree, HTREEITEM item, int mode) = 0;
};

// The source-control options the client reads.
struct NxdScmSettings {
  CString type;       // the system's name ("CVS", "SVN", "ClearCase", ...)
  int useCq = 0;      // the option flag of the editing operations
  int onlyUser = 1;   // check-outs by this user only
  CString runExe;     // the program Runtime SCM hands to the adaptor
  // Where the scan of the program folder found the plug-in of the type.
  CString moduleFolder, moduleFile;
  // Below HKEY_CURRENT_USER; the adaptor gets it ending in a backslash.
  CString registryKey = kScmDesignerRegistryKey;
};

class CNxdScmAdapter {
 public:
  explicit CNxdScmAdapter(INxdScmClientHost* host = nullptr);
  virtual ~CNxdScmAdapter();
  CNxdScmAdapter(const CNxdScmAdapter&) = delete;
  CNxdScmAdapter& operator=(const CNxdScmAdapter&) = delete;

  void SetHost(INxdScmClientHost* host) { m_pHost = host; }
  // New settings unload the adaptor; the next operation loads the new one.
  void SetSettings(const NxdScmSettings& settings);
  const NxdScmSettings& Settings() const { return m_settings; }
  // Drives an adaptor object that the caller loaded and keeps (it is never
  // freed here); null goes back to loading the configured plug-in.
  void AttachAdaptor(CNxdScmAdp* adaptor);

  // Loads the plug-in by its full path, creates the adaptor for the type,
  // hands it the registry key, initialises it and reads its capabilities.
  // 1 loaded, 0 not (nothing stays loaded).
  int Load();
  void Unload();
  CNxdScmAdp* Adaptor() const { return m_pAttached ? m_pAttached : m_host.Adaptor(); }
  // The nine capability flags, or null without an adaptor.
  const int* Capabilities() const;

  void SetProject(ProjectRecord* project);

  // The files of an item: in file mode a group gives its direct children's
  // files, in folder mode its folders. Fills the collected items.
  void CollectFiles(CNxdTreeView* tree, HTREEITEM item, BOOL folderMode, CStringArray& paths);
  const std::vector<HTREEITEM>& CollectedItems() const { return m_items; }
  // The images resource of an item: the group's resource location in the
  // Applications tree, ConnectGroup/Resource in the Global tree.
  CString GetItemFolder(CNxdTreeView* tree, HTREEITEM item);

  // The commands on an item: 1 done, 0 failed, 2 not supported or nothing
  // to do. The adaptor's text goes to the Message pane.
  int GetLatestVersion(CNxdTreeView* tree, HTREEITEM item);
  int CheckOut(CNxdTreeView* tree, HTREEITEM item);
  int CheckIn(CNxdTreeView* tree, HTREEITEM item);
  int UndoCheckOut(CNxdTreeView* tree, HTREEITEM item);
  int AddToSourceControl(CNxdTreeView* tree, HTREEITEM item);
  int RemoveFromSourceControl(CNxdTreeView* tree, HTREEITEM item);
  int DeleteFromSourceControl(CNxdTreeView* tree, HTREEITEM item);
  int ShowHistory(CNxdTreeView* tree, HTREEITEM item);
  int ShowVersionTree(CNxdTreeView* tree, HTREEITEM item);
  int ShowDifferences(CNxdTreeView* tree, HTREEITEM item);

  // Files without a tree (new projects, closing a project).
  int AddFiles(CStringArray& paths, int* checkedOut);
  int AddFile(LPCWSTR path, int* checkedOut);
  int CheckInFiles(CStringArray& paths);
  // Leaves in result the paths the adaptor reports checked out: 1 when it
  // answered and some are, else 2.
  int GetCheckedOutFiles(const CStringArray& paths, CStringArray& result);

  // Questions: 0 without an adaptor or a file.
  int IsItemCheckedOut(CNxdTreeView* tree, HTREEITEM item);
  int IsFileCheckedOut(LPCWSTR path);
  int IsItemInSourceControl(CNxdTreeView* tree, HTREEITEM item);
  int IsFileInSourceControl(LPCWSTR path);
  int IsGroupInSourceControl(CNxdTreeView* tree, HTREEITEM group);
  int GetFileState(LPCWSTR path);
  int GetItemState(CNxdTreeView* tree, HTREEITEM item);
  // The read-only state of a file (1, 0), -1 without an adaptor.
  int GetFileAttribute(LPCWSTR path, int checkedOut);
  void RunScmClient();

  // Sets the collected items that the paths belong to after an operation
  // that left them checked out (1) or not (0); with ask set every state is
  // the adaptor's answer instead. forced re-reads regardless of file times.
  void RefreshStatus(const CStringArray& paths, int checkedOut, CNxdTreeView* tree, BOOL forced, BOOL ask = FALSE);

  // The image of an item of a kind with its files checked out or not; -1
  // for kinds without a source-control image.
  static int ImageFor(int kind, BOOL checkedOut);
  // The kind without its checked-out variant (57 gives 1, ...).
  static int BaseKind(int kind);
  // The time that a recorded time text gives, 0 when it is not one.
  static __time64_t ParseTimeText(const CString& text);

 private:
  BOOL Ready();
  BOOL IsType(LPCWSTR name) const { return m_settings.type.CompareNoCase(name) == 0; }
  void Print(const CString& text);
  // Whether the adaptor takes the path as checked out (no adaptor: no).
  BOOL Ask(const CString& path);
  // The adaptor's IsInSourceControl of path, its message discarded; an
  // answer below 0 (it could not tell) prints the message and gives 0.
  int AskInSourceControl(LPCWSTR path);
  void AddItemFiles(CNxdTreeView* tree, HTREEITEM item, CStringArray& paths);
  void AddGroupFolders(CNxdTreeView* tree, HTREEITEM item, CStringArray& paths);
  // The files of one collected item, as CollectFiles gives them.
  void ItemFiles(CNxdTreeView* tree, HTREEITEM item, CStringArray& files);
  int RunListCommand(int which, CNxdTreeView* tree, HTREEITEM item);
  int RunPerFile(BOOL deleteToo, CNxdTreeView* tree, HTREEITEM item);
  int RunShow(int which, CNxdTreeView* tree, HTREEITEM item);
  void RefreshItem(CNxdTreeView* tree, HTREEITEM item, const CString& path, int checkedOut, BOOL forced, BOOL ask);
  void RefreshForm(CNxdTreeView* tree, HTREEITEM item, int kind, int checkedOut, BOOL forced, BOOL ask);
  void UpdateItemStatus(CNxdTreeView* tree, HTREEITEM item, const CString& path, CString& time, int& flag,
                        int checkedOut, BOOL forced, BOOL ask);
  void FinishRefresh(CNxdTreeView* tree, HTREEITEM item, BOOL nowOut, BOOL forced);

  INxdScmClientHost* m_pHost;
  NxdScmSettings m_settings;
  CScmHost m_host;
  CNxdScmAdp* m_pAttached = nullptr;
  int m_attachedCapabilities[SCM_CAP_COUNT] = {0};
  std::vector<HTREEITEM> m_items;
};
