// The Harvest adaptor plug-in NxdSCMAdpHarvest320U.dll: the adaptor object
// with its login and context, the runner of the Harvest tools and its SQL
// queries, the map files and the resolution of local paths to Harvest items,
// and the operations. Every conversation with the broker runs one of the
// Harvest command-line tools of the client home.
#pragma once
#include "HarvestText.h"
#include "NxdScmAdp.h"
#include "ScmResourceScope.h"

class CDlgMessage;

// The settings below the adaptor's registry key (after Initialize,
// RegistryKey names the "Setting" key itself).
inline constexpr wchar_t kHarvestKeyName[] = L"Harvest";
inline constexpr wchar_t kHarvestWorkDirKeyName[] = L"WorkDir";
inline constexpr wchar_t kHarvestDefaultCheckIn[] = L"Check In Items";

// Files of the work folder.
inline constexpr wchar_t kHarvestResultFile[] = L"Result.nxd";
inline constexpr wchar_t kHarvestSqlFile[] = L"Project.sql";
inline constexpr wchar_t kHarvestSqlResultFile[] = L"Result_SQL.nxd";
// A protected password file that an earlier version left for a run.
inline constexpr wchar_t kHarvestPasswordFile[] = L"Password.nxd";

// Texts the tools print.
inline constexpr wchar_t kHarvestCheckOutDone[] = L"Checkout has been executed successfully.";
inline constexpr wchar_t kHarvestCheckInDone[] = L"Checkin has been executed successfully.";
inline constexpr wchar_t kHarvestNoResponse[] = L"No response from server";

// The modes of CheckInGroup and CheckInItems.
enum HarvestCheckInMode { HARVEST_CHECK_IN = 2, HARVEST_UNDO = 3, HARVEST_ADD = 4 };

class CNxdScmAdpHarvest : public CNxdScmAdp {
 public:
  CNxdScmAdpHarvest();
  ~CNxdScmAdpHarvest() override;

  int SetProject(const wchar_t* projectName, const wchar_t* projectFolder, const wchar_t* startXmlPath) override;
  int RunClient(const wchar_t* clientProgram, CString* message) override;
  int Initialize() override;
  int GetLatestVersion(CStringArray* paths, CString* message) override;
  int GetCheckedOutFiles(CStringArray* paths) override;
  int CheckOut(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int CheckIn(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int UndoCheckOut(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int AddToSourceControl(CStringArray* paths, CString* message, int* checkedOut, int useCQ) override;
  int RemoveFromSourceControl(CString path, CString* message, int useCQ, int onlyUser) override;
  int ShowHistory(CString path, CString* message) override;
  int ShowDifferences(CString path, CString* message) override;
  int IsCheckedOut(CString path, int onlyUser) override;
  int IsInSourceControl(CString path, CString* message) override;
  int GetFileState(CString path, CString* message) override;
  int GetFileAttribute(const wchar_t* path, int value) override;
  int GetCapabilities(int* getLatestVersion, int* checkOut, int* checkIn, int* undoCheckOut,
                      int* addToSourceControl, int* removeFromSourceControl, int* showVersionTree,
                      int* showHistory, int* showDifferences) override;

  // The fifth string of the base: the local root of the work area.
  CString& WorkingDir() { return AdaptorText[4]; }

  CString WorkFolder;       // the host program's folder + "Harvest"
  CString User;
  CString Password;
  CString BrokerName;
  int PasswordSaved = 0;
  CString Environment;
  CString State;
  CString Package;
  CString View;
  CString ViewIds;          // view ids of the repository queries, as the project dialog builds them
  CString Repository;
  CString RepositoryId;
  CString CheckInProcess;
  CString CheckOutProcess;
  CString BrowseProcess;
  int ProgressCancelled = 0;
  CDlgMessage* ProgressWindow = nullptr;
  CString SignatureText;    // the output of the last "hsigget -t" for one file
  int RegisteredClient = 1;
  int LegacyWindows = 0;
  DWORD QuickWaitMs = 1000;  // how long a quick run may take before it is ended

  // ---- Login and settings
  // The login and the project dialogs, then the settings written: 1 when
  // both were confirmed.
  int Connect();
  CString SettingsKey() const { return RegistryKey; }
  CString WorkDirKey() const;
  void ShowProgress(CString operation);
  void CloseProgress();
  // Lets the progress window take what waits for it (its "Stop" request).
  void PumpProgress();

  // ---- The runner
  // Runs the command line in folder (none: WorkFolder); the output is
  // appended to. quick: the tool may take QuickWaitMs, then it is ended
  // and "No response from server" appended. withLog: the tool's log option
  // for "Result.nxd" is added unless LegacyWindows is set or the command
  // has one. password: the one the command line carries when it is not the
  // adaptor's Password, so that a message box never shows it.
  // 1 when the tool ran and ended (or a quick run was ended); 0 when it
  // could not be started or was stopped.
  int RunCommand(LPCWSTR commandLine, CString* output, LPCWSTR folder, int quick, int withLog,
                 DWORD* exitCode = nullptr, LPCWSTR password = nullptr);
  int RunCommandWithRetry(LPCWSTR commandLine, CString* output, LPCWSTR folder, int quick);
  void ReadResultFile(CString* text);
  // hsql with the SQL text; its records appended to rows. 0 when the SQL
  // is empty, the SQL file cannot be written, hsql cannot be run or gives
  // nothing back.
  int RunQuery(CString sql, CStringArray* rows);
  int FindItemId(int parentId, CString name, int isFile);
  HarvestLogin Login() const;
  HarvestContext Context() const;
  CString WorkFile(LPCWSTR name) const;  // WorkFolder\name
  // The text with the password masked, for what is shown.
  CString Masked(const CString& text) const;

  // ---- Map files and items
  CString MapFilePath(const wchar_t* path);
  CString ReadMapClientFolder(const wchar_t* path);
  void WriteMapFile(CString folder, CString text);
  int RefreshMapFile(const wchar_t* folder);
  CString GetItemId(CString* id, const wchar_t* path, int isFile);
  CString GetRepositoryPath(CString* result, const wchar_t* path, int ask);
  CString LookUpWorkDir(CString* result, CString* folder);
  CString ReadWorkDir(CString* result, const wchar_t* repositoryPath);
  int IsReservedBySignature(const wchar_t* path, CString* message);

  // ---- Operations
  int CheckOutItems(CString items, CString viewPath, CString targetFolder, int update, CString* message);
  // TRUE when the dialog was confirmed with files and every hci succeeded.
  BOOL CheckInGroup(CStringArray* paths, CString* message, int mode, int* option);
  int CheckInItems(CString items, CString repositoryPath, CString folder, int mode, CString comment,
                   CString* message, int option);
  // Copies the local file to "Copy_" + its name in WorkFolder for a
  // comparison (the copy of an earlier one gives way); the copy's path, or
  // empty when it could not be made.
  CString CopyForCompare(const CString& localFile, CString* message);

 private:
  // The gate of the operations: Connect when the working folder is empty.
  BOOL HasWorkingDir(BOOL strip);
  // Runs hsigget -t for the file in its folder: 1 ran, 0 the folder could
  // not be made current (error set) or the tool not run.
  int RunSignature(const wchar_t* path, CString* output, DWORD* error);
  int FetchByFolders(const CStringArray& files, BOOL update, CString* message, CStringArray* done);
  int FolderId(const CString& folder, CString* id);
};

// The adaptor constructed last; the dialogs reach it here.
extern CNxdScmAdpHarvest* g_pHarvestAdaptor;

// The plug-in's module (its resources) and a scope that makes them current.
HINSTANCE HarvestModule();
class CHarvestResources : public CScmResourceScope {
 public:
  CHarvestResources() : CScmResourceScope(HarvestModule()) {}
};

// The client home: the provider's key (or the machine's environment key),
// then the user's environment key, then the process's environment, each
// "HARVESTHOME" before "CA_SCM_HOME". An adaptor given gets RegisteredClient
// cleared where a key opened without either value. 1 found, 0 not.
int FindClientHome(CString* home, CNxdScmAdpHarvest* adaptor);
// The tool's program in the client home ("bin\name.exe", else "name.exe");
// empty when there is none.
CString HarvestToolPath(LPCWSTR tool);

// Whether the path exists, as a file or as a folder; with no signature file
// in its folder a folder gets a message.
int HasSignature(const wchar_t* path, CString* message);
