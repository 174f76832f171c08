// The SourceSafe adaptor plug-in NxdSCMAdpVSS320U.dll: the adaptor object,
// its options, settings and connection to a SourceSafe database through the
// database's automation objects (late-bound, by member name).
#pragma once
#include "NxdScmAdp.h"
#include "ScmResourceScope.h"
#include "ScmAutomation.h"

#include <functional>

// Settings below the adaptor's registry key.
inline constexpr wchar_t kVssSettingKey[] = L"SourceSafe\\Setting";
// SourceSafe's own installation key (HKEY_LOCAL_MACHINE), value "SCCServerPath".
inline constexpr wchar_t kVssInstallKey[] = L"Software\\Microsoft\\SourceSafe";

// The four process-wide options, all 0 when the plug-in is loaded.
enum VssOption { VSS_OPT_CHECKING, VSS_OPT_RECURSIVE, VSS_OPT_SHOWDLG, VSS_OPT_DESIGNFLAG, VSS_OPT_COUNT };
extern int g_vssOptions[VSS_OPT_COUNT];

class CNxdSCMAdpVSSApp : public CNxdScmAdp {
 public:
  CNxdSCMAdpVSSApp();
  ~CNxdSCMAdpVSSApp() override;

  int SetProject(const wchar_t* projectName, const wchar_t* projectFolder, const wchar_t* startXmlPath) override;
  int RunClient(const wchar_t* clientProgram, CString* message) override;
  int Initialize() override;
  int GetLatestVersion(CStringArray* paths, CString* message) override;
  int GetItemStatusList(CString* unused, CStringArray* list) override;
  int GetItemVersionList(CString* unused, CStringArray* list) override;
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
  int GetOption(const wchar_t* optionName) override;
  void SetOption(const wchar_t* optionName, int value) override;

  // 1 connected (the login dialog when the stored data are incomplete or
  // "ShowDlg" is set), 0 not.
  int ConnectDatabase();
  // Opens the database object with the three texts; 0 with the error text in message.
  int OpenDatabase(const CString& user, const CString& password, const CString& ini, CString* message);
  void Disconnect() { VssDatabase.Release(); }
  int LoadSettings();
  int SaveSettings();

  // The SourceSafe path of a local file or folder; empty when none.
  CString MapToSpec(const CString& path);
  BOOL FindSpecInUserIni(const CString& path, CString* spec);
  // The item of a local path: MapToSpec, then VSSItem; FALSE when none.
  BOOL ItemOf(const CString& path, CScmDispatch* item, CString* spec = nullptr);
  // The comparison program with the two files, not waited for.
  int RunDiffProgram(const CString& first, const CString& second);

  // The six strings of the base, as this adaptor uses them.
  CString& DatabasePath() { return AdaptorText[1]; }
  CString& UserName() { return AdaptorText[2]; }
  CString& Password() { return AdaptorText[3]; }
  CString& WorkingFolder() { return AdaptorText[4]; }
  CString& ModuleFolder() { return AdaptorText[5]; }

  CString ExplorerPath;    // SSEXP.EXE, found by the first RunClient that needs it
  CString TempCopyFolder;  // the user's Templates folder, with a trailing backslash
  HINSTANCE ModuleHandle = nullptr;
  int IncludeLabels = 1;   // the history options
  int LabelsOnly = 0;
  CScmDispatch VssDatabase;  // null: not connected

 private:
  int CheckInOrUndo(CStringArray* paths, CString* message, int checkIn);
  // Calls call on the item of each path; the paths become those it
  // succeeded for, the message the failures' descriptions. Answers 1.
  int ForEachItem(CStringArray* paths, CString* message,
                  const std::function<HRESULT(const CScmDispatch&, const CString&)>& call);
  int ListProjectItems(const CScmDispatch& project, CStringArray* list);
  void FillRecord(const CScmDispatch& item, CString fields[], BOOL checkedInOnly, BOOL* found);
  int CreateProjectPath(const CString& folder, CScmDispatch* project, CString* message);
};

// The adaptor constructed last; the dialogs reach it here.
extern CNxdSCMAdpVSSApp* g_pVssAdaptor;

// The plug-in's module (its resources) and a scope that makes them current.
HINSTANCE VssModule();
class CVssResources : public CScmResourceScope {
 public:
  CVssResources() : CScmResourceScope(VssModule()) {}
};

// The error description of the thread's automation error into text: 1, or 0
// with text unchanged when there is none.
int GetComErrorText(CString* text);
// Appends the description of the last failed call to message (no separator).
void AppendComError(CString* message);
